// A module's process as the program that started it watches it. Nothing
// it says is trusted: its error output is read in bounded pieces, its call
// trace only tells where it is, and how long a call has run is measured on
// our own clock from the moment the trace was last seen to change. Its end
// is seen without reaping it, so that its process group is ended while the
// group still stands.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>

#include "error_lines.h"
#include "host/loaded_module/call_trace.h"

namespace gaugeview {

// A call trace in memory that a child process shares, by fork or by the
// file descriptor passed to a program it starts.
class SharedTrace {
public:
    SharedTrace();
    explicit SharedTrace(int fd);  // in the child: the descriptor it was given
    ~SharedTrace();
    SharedTrace(const SharedTrace&) = delete;
    SharedTrace& operator=(const SharedTrace&) = delete;
    host::CallTrace& operator*() const { return *trace_; }
    int fd() const { return fd_; }

private:
    int fd_;
    host::CallTrace* trace_;
};

// Whether the trace says the module is at work: any stage but idle, a
// trace the module overwrote included.
bool inModule(const host::CallTrace& trace);

class ModuleChild {
public:
    using Clock = std::chrono::steady_clock;

    ModuleChild() = default;
    ~ModuleChild();  // ends the process
    ModuleChild(const ModuleChild&) = delete;
    ModuleChild& operator=(const ModuleChild&) = delete;

    // Takes a started process, which leads a process group of its own, the
    // reading end of its error output and the trace it writes.
    void adopt(pid_t process, int errors, std::unique_ptr<SharedTrace> trace);
    bool running() const { return process_ > 0; }
    pid_t process() const { return process_; }
    int errorFd() const { return errors_; }
    // The trace as last written, for saying where the module is or was.
    const host::CallTrace& trace() const { return **trace_; }
    ErrorLines& errorLines() { return errorLines_; }

    // Passes on what the error output holds now, without waiting.
    void readErrors();
    // Looks at the trace: any change in it is a call begun or a step in one.
    void look();
    // From now on the time of a call counts from here: after a command,
    // which the process takes up only now.
    void restartClock() { lastChange_ = Clock::now(); }
    // Whether the module has been at one point in its code, by our clock,
    // for longer than `limit`.
    bool overran(std::chrono::milliseconds limit) const;
    // Whether the process has ended; it stays unreaped until end().
    bool ended();
    // Ends the process, its group and every stray, reaps it, passes on what
    // its error output still held and returns its wait status.
    int end();

private:
    struct Seen {
        std::int32_t words[7];
        bool operator==(const Seen&) const = default;
    };
    Seen seen() const;

    pid_t process_ = -1;
    int errors_ = -1;
    std::unique_ptr<SharedTrace> trace_;
    ErrorLines errorLines_;
    Seen last_{};
    Clock::time_point lastChange_{};
};

}  // namespace gaugeview
