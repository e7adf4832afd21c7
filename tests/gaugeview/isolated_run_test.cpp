// What runIsolated makes of a child's end: its own exit status passed on,
// the dynamic loader's failure while loading (as the loader reports it: one
// line on the error output and exit status 127), a signal, an exit in the
// middle of a call, and a call that overruns the time limit.
#include "isolated_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "records.h"

namespace {

using gaugeview::runIsolated;

void inUpdate(host::CallTrace& trace, int frame) {
    trace.routineIndex = host::routineIndexOf("update");
    trace.frame = frame;
    trace.begin(host::CallTrace::routine);
}

TEST(IsolatedRun, PassesTheChildsOwnExitStatusOn) {
    const auto end = runIsolated(5, [](host::CallTrace&) { return 3; });
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(end.problem, "");
}

TEST(IsolatedRun, TheLoadersOwnFailureBecomesTheProblem) {
    const auto end = runIsolated(5, [](host::CallTrace& trace) {
        trace.begin(host::CallTrace::loading);
        std::fputs(
            "Inconsistency detected by ld.so: dl-version.c: 204: _dl_check_map_versions: Assertion "
            "`needed != NULL' failed!\n",
            stderr);
        std::fflush(stderr);
        _exit(127);
        return 0;
    });
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.problem,
              "the dynamic loader gave up on the file while loading it: dl-version.c: 204: "
              "_dl_check_map_versions: Assertion `needed != NULL' failed!");
}

TEST(IsolatedRun, ASignalOrAnExitInACallIsTheModules) {
    const auto crashed = runIsolated(5, [](host::CallTrace& trace) {
        inUpdate(trace, 7);
        trace.element = 4;
        trace.elementKind = gauge::needleKind;
        trace.elementResource = 300;
        raise(SIGABRT);
        return 0;
    });
    EXPECT_EQ(crashed.status, 1);
    EXPECT_EQ(crashed.problem,
              "the module crashed (SIGABRT, Aborted) in the update routine of frame 7, in the callback of "
              "element 4 (needle, resource 300)");
    const auto exited = runIsolated(5, [](host::CallTrace& trace) {
        inUpdate(trace, 2);
        _exit(9);
        return 0;
    });
    EXPECT_EQ(exited.problem,
              "the module ended its process (exit status 9) in the update routine of frame 2");
}

TEST(IsolatedRun, ACallThatOverrunsTheLimitEndsTheChild) {
    const auto end = runIsolated(1, [](host::CallTrace& trace) {
        inUpdate(trace, 1);
        for (;;) pause();
        return 0;
    });
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.problem, "the module did not return within 1 s in the update routine of frame 1");
}

}  // namespace
