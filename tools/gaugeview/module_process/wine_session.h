// Wine, as the tools use it to run a .gau in our host's Windows build: the
// program that runs Windows programs, a prefix of our own made before the
// first start (so that no deadline ever pays for it), and Wine's server
// and service processes started before any module process, so that they
// are Wine's own and never taken for a module's strays. The server ends by
// itself a few seconds after the last Windows program, and its services
// with it: nothing is left behind.
#pragma once

#include <string>
#include <vector>

namespace gaugeview {

class WineSession {
public:
    // Throws std::runtime_error with one line that says what to install
    // when Wine is missing, or what failed.
    explicit WineSession(const std::string& serverProgram);

    const std::string& wine() const { return wine_; }
    const std::string& prefix() const { return prefix_; }
    const std::string& serverProgram() const { return serverProgram_; }
    // What a Windows program of ours needs in its environment.
    std::vector<std::string> environment() const;
    // A path of this machine as the Windows program reaches it.
    static std::string windowsPath(const std::string& path);

    // Starts Wine's server and services if they are not running: before
    // this program makes itself a subreaper, which would adopt them.
    void warmUp() const;

private:
    std::string wine_;
    std::string prefix_;
    std::string serverProgram_;
};

// The one session of this program, made and warmed up on first use; throws
// as the constructor does.
const WineSession& sharedWineSession();

// The module servers, gaugeview_module.exe for a .gau and gaugeview_module
// for a .so: beside this program (as in dist/linux/), or where the build
// made them.
std::string windowsServerProgram();
std::string nativeServerProgram();

}  // namespace gaugeview
