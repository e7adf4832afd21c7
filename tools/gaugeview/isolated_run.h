// A module's work in a child process of its own: whatever the module does
// (a crash, a loader that gives up, a routine that never returns), the
// program that runs it goes on and says what became of it.
#pragma once

#include <functional>
#include <string>

#include "call_trace.h"

namespace gaugeview {

inline constexpr int defaultTimeLimitSeconds = 5;

// "while loading it", "in the update routine of frame 3, in the callback of
// element 5 (needle, resource 300)".
std::string describeWhere(const host::CallTrace& trace);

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

// Whether the call into the module that runs now began longer ago than the limit.
bool callOverran(const host::CallTrace& trace, int timeLimitSeconds);

// A child's error output passed on line by line, but for the dynamic
// loader's failure, which is kept as the child's problem.
class ErrorLines {
public:
    void add(const char* bytes, std::size_t size);
    void finish();
    const std::string& loaderMessage() const { return loaderMessage_; }

private:
    void line(const std::string& text);
    std::string pending_;
    std::string loaderMessage_;
};

// What ended a module's child process, in words that follow "FILE: ": empty
// for a child that ended by itself, but for the loader's own exit.
std::string endProblem(int waitStatus, const host::CallTrace& trace, const std::string& loaderMessage);
std::string overranProblem(const host::CallTrace& trace, int timeLimitSeconds);

struct ChildEnd {
    int status = 0;       // the child's exit status, or 1 when it was ended
    std::string problem;  // "the module crashed (SIGSEGV, ...) in the update routine ..."
};

// Runs `work` in a child process that shares a call trace with this one and
// returns what became of it. A call into the module that runs longer than
// the time limit ends the child. This process must run no other thread.
ChildEnd runIsolated(int timeLimitSeconds, const std::function<int(host::CallTrace&)>& work);

}  // namespace gaugeview
