// A module server as the tool runs it: a process of its own (our host's
// Windows build under Wine for a .gau) that the tool drives command by
// command. Nothing it sends is believed: an answer is read only up to the
// size the caller bounds it by, and only within the time limit and a
// second of the command, by our own clock and whatever its call trace says.
// A process that crashes, hangs, sends too much or ends is ended with every
// process it started, and the call throws ServerEnded saying what happened.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "module_child.h"
#include "wine_session.h"

namespace gaugeview {

// What became of the process, in words that follow "FILE: ".
class ServerEnded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A signal that ends this program, noted by its handler (which ends the
// module processes' groups at once): a call under way ends its process and
// every stray, and throws.
void noteStopSignal(int signal);
int stopSignal();

class ServerProcess {
public:
    // Starts gaugeview_module.exe under the session's Wine, for a .gau.
    ServerProcess(const WineSession& wine, int timeLimitSeconds);
    // Starts the native gaugeview_module, for a .so.
    ServerProcess(const std::string& nativeProgram, int timeLimitSeconds);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Sends a command (its messages name it by its first byte) and
    // returns its answer, of at most `longest` bytes.
    std::vector<std::uint8_t> call(const std::vector<std::uint8_t>& command, std::uint64_t longest);
    // The same in two steps, so that the caller works while the process
    // does: the command is due from its posting.
    void post(const std::vector<std::uint8_t>& command);
    std::vector<std::uint8_t> answer(std::uint64_t longest);
    // What the process sent, as a problem: "the module's process sent WHAT,
    // in answer to TOOL's NAME command, WHERE".
    std::string sentProblem(const std::string& what) const;
    // Ends the process now, if it still runs.
    void end();
    pid_t processId() const { return child_.process(); }
    // The bytes of every answer taken so far, lengths included.
    std::uint64_t bytesReceived() const { return received_.load(); }
    // The commands sent so far.
    std::uint64_t commandsPosted() const { return posted_; }
    // Who drives it, as its messages name the commands' sender.
    void setTool(std::string tool) { tool_ = std::move(tool); }
    // A module file's path as the server opens it.
    std::string pathForServer(const std::string& path) const;
    // A message of the server's with the path it opened put back as given.
    std::string asGiven(std::string message, const std::string& path) const;

private:
    void start(std::vector<std::string> arguments, const std::vector<std::string>& environment, int traceFd,
               std::unique_ptr<SharedTrace> trace);
    void letCountingServerEnd();
    [[noreturn]] void endWith(const std::string& problem);
    std::string endedProblem(int status);

    int timeLimit_;
    ModuleChild child_;
    int socket_ = -1;
    bool underWine_ = false;
    std::atomic<std::uint64_t> received_{0};
    std::uint64_t posted_ = 0;
    std::string command_;  // the one being answered
    std::chrono::steady_clock::time_point deadline_{};
    std::vector<std::uint8_t> out_;  // the command posted, with its length
    std::size_t sent_ = 0;
    bool late_ = false;  // a command went past its deadline
    std::string tool_ = "gaugeview";
    std::string traceFile_;
};

}  // namespace gaugeview
