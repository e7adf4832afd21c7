// A module's work in a child process of its own: whatever the module does
// (a crash, a loader that gives up, a call that never returns, helpers
// that keep its output open), the program that runs it goes on, says what
// became of it, and ends every process it started.
#pragma once

#include <functional>
#include <string>

#include "call_place.h"
#include "host/loaded_module/call_trace.h"
#include "module_child.h"

namespace gaugeview {

inline constexpr int defaultTimeLimitSeconds = 5;

// What ended a module's child process by itself, in words that follow
// "FILE: "; empty for a child that ended as the host ends it, but for the
// loader's own exit.
std::string endProblem(int waitStatus, const host::CallTrace& trace, const std::string& loaderMessage);
std::string overranProblem(const host::CallTrace& trace, int timeLimitSeconds);

struct ChildEnd {
    int status = 0;       // the child's exit status, or 1 when it was ended
    std::string problem;  // "the module crashed (SIGSEGV, ...) in the update routine ..."
};

// Runs `work` in a child process that shares a call trace with this one and
// returns what became of it. A call into the module that runs longer than
// the time limit ends the child; so do the signals that end this program,
// which then ends by the same signal. This process must run no other thread
// but the one that reaps what it adopts, whose lock the child never takes.
ChildEnd runIsolated(int timeLimitSeconds, const std::function<int(host::CallTrace&)>& work);

}  // namespace gaugeview
