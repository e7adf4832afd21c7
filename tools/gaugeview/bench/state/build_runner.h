// Runs a gauge's build when its sources change: one build at a time, in a
// process group of its own with no shell between (the arguments go to the
// program as they are), its output read as it comes (its errors counted,
// the log kept to a bound), and ended with the runner. A build asked for
// while it runs runs once more after it; asked for many times while it
// waits, once.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "build_diagnostics.h"

namespace gaugeview {

struct BuildCommand {
    std::vector<std::string> arguments;  // the program (looked up in PATH) and its arguments
    std::string folder;                  // where it runs; its errors' paths are told relative to it
    std::string shown;                   // as the page shows it
};

struct BuildOutcome {
    bool succeeded = false;
    std::string failure;  // why not: "exit status 2", "ended by signal 9", "cannot start ..."
    std::string log;      // its output, the middle of a long one left out
    std::size_t logBytes = 0;
    std::vector<BuildError> errors;
    std::size_t errorCount = 0;
    double seconds = 0;
};

class BuildRunner {
public:
    // A long log keeps its start, where the first errors are, and its end,
    // where the build says how it ended.
    static constexpr std::size_t logHead = 96 * 1024;
    static constexpr std::size_t logTail = 32 * 1024;

    // `started` and `finished` are called on the runner's own thread, with
    // the index of the command in `commands`.
    BuildRunner(std::vector<BuildCommand> commands, std::function<void(std::size_t)> started,
                std::function<void(std::size_t, const BuildOutcome&)> finished);
    // Ends the build that runs (its whole group: asked first, then killed)
    // and waits for it.
    ~BuildRunner();
    BuildRunner(const BuildRunner&) = delete;
    BuildRunner& operator=(const BuildRunner&) = delete;

    // From any thread.
    void request(std::size_t command);

private:
    void work();
    BuildOutcome run(const BuildCommand& command);

    std::vector<BuildCommand> commands_;
    std::function<void(std::size_t)> started_;
    std::function<void(std::size_t, const BuildOutcome&)> finished_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::size_t> waiting_;
    bool stopping_ = false;
    int stop_[2] = {-1, -1};  // written once the runner stops: a build that runs is ended
    std::thread thread_;
};

}  // namespace gaugeview
