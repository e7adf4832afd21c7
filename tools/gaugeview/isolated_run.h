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

// What ended a module's child process, in words that follow "FILE: ": empty
// for a child that ended by itself with an exit status.
struct ChildEnd {
    int status = 0;       // the child's exit status, or 1 when it was ended
    std::string problem;  // "the module crashed (SIGSEGV, ...) in the update routine ..."
};

// Runs `work` in a child process that shares a call trace with this one and
// returns what became of it. A call into the module that runs longer than
// the time limit ends the child. The child's error output passes through,
// but for the dynamic loader's own failure, which becomes the problem.
ChildEnd runIsolated(int timeLimitSeconds, const std::function<int(host::CallTrace&)>& work);

}  // namespace gaugeview
