// A module's work in a child process of its own: whatever the module does
// (a crash, a loader that gives up, a call that never returns, helpers
// that keep its output open), the program that runs it goes on, says what
// became of it, and ends every process it started.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/loaded_module/call_trace.h"
#include "module_child.h"
#include "stop_signals.h"

namespace gaugeview {

inline constexpr int defaultTimeLimitSeconds = 5;

// "while loading it", "in the update routine of frame 3, in the callback of
// element 5 (needle, resource 300)", "in the module's unloading".
std::string describeWhere(const host::CallTrace& trace);

// What ended a module's child process by itself, in words that follow
// "FILE: "; empty for a child that ended as the host ends it, but for the
// loader's own exit.
std::string endProblem(int waitStatus, const host::CallTrace& trace, const std::string& loaderMessage);
std::string overranProblem(const host::CallTrace& trace, int timeLimitSeconds);

struct ChildEnd {
    int status = 0;       // the child's exit status, or 1 when it was ended
    std::string problem;  // "the module crashed (SIGSEGV, ...) in the update routine ..."
};

// The most an answer on the channel may hold.
inline constexpr std::uint32_t largestAnswer = 64 * 1024;

// A module's work in a child process that shares a call trace with this one
// and takes commands on a socket, each a message (a 32-bit length and that
// many bytes) answered by one. Every wait is on our own clock, whatever the
// trace says: a command's whole answer is due within the time limit and a
// second of its sending, the child's end within as long of the channel's
// close. A call into the module that runs longer than the time limit ends
// the child sooner; so do the signals that end this program, which then
// ends by the same signal. This process must run no other thread.
class IsolatedChild {
public:
    using Clock = ModuleChild::Clock;
    using Work = std::function<int(host::CallTrace& trace, int channel)>;

    // Starts `work` in the child, with its end of the channel; what it
    // returns is the child's exit status.
    IsolatedChild(int timeLimitSeconds, const Work& work);
    ~IsolatedChild();  // ends the child
    IsolatedChild(const IsolatedChild&) = delete;
    IsolatedChild& operator=(const IsolatedChild&) = delete;

    // Sends `command` (named in messages), the one before it answered;
    // false once the child's work is over, for the reason finish() gives.
    bool post(const std::string& name, const std::vector<std::uint8_t>& command);
    // Waits for the answer to the command posted; none once the child's
    // work is over.
    std::optional<std::vector<std::uint8_t>> answer();
    std::optional<std::vector<std::uint8_t>> call(const std::string& name,
                                                  const std::vector<std::uint8_t>& command) {
        if (!post(name, command)) return std::nullopt;
        return answer();
    }
    // Ends the child for what it answered: "the module's process sent WHAT,
    // in answer to gaugeview's NAME command, WHERE".
    void refuse(const std::string& what);
    // Closes the channel, waits for the child's end and says what became of it.
    ChildEnd finish();

private:
    // Waits, passing on the error output, until the channel is ready for
    // `events` (none: until the child ends); false once the child's work is
    // over, `end_` saying why.
    bool await(short events, Clock::time_point due, bool inCommand);
    bool send(const std::uint8_t* bytes, std::size_t size, Clock::time_point due);
    bool receive(std::vector<std::uint8_t>& answer);
    void over(const std::string& problem);
    Clock::time_point deadline() const;

    int timeLimit_;
    StopSignals stop_;
    ModuleChild child_;
    int channel_ = -1;
    std::string command_;      // the one posted last
    Clock::time_point due_{};  // when its whole answer is due
    std::optional<ChildEnd> end_;
};

// Runs `work` in such a child, which takes no command: its whole work is due
// within the time limit and a second.
ChildEnd runIsolated(int timeLimitSeconds, const std::function<int(host::CallTrace&)>& work);

}  // namespace gaugeview
