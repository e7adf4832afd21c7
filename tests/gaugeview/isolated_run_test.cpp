// What runIsolated makes of a child's end: its own exit status passed on,
// the dynamic loader's failure while loading (as the loader reports it: one
// line on the error output and exit status 127), a signal, an exit in the
// middle of a call, and a call that overruns the time limit, whatever the
// child does to its error output; an answer on the channel that does not
// come in time, whatever the trace says; and the error output's lines,
// bounded.
#include "isolated_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "error_lines.h"
#include "frame/records.h"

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

// The watch goes on past the end of the error output, and while it floods.
TEST(IsolatedRun, TheLimitHoldsWhateverTheChildDoesToItsErrorOutput) {
    const auto closed = runIsolated(1, [](host::CallTrace& trace) {
        inUpdate(trace, 4);
        close(STDERR_FILENO);
        for (;;) pause();
        return 0;
    });
    EXPECT_EQ(closed.problem, "the module did not return within 1 s in the update routine of frame 4");
    testing::internal::CaptureStderr();
    const auto flooding = runIsolated(1, [](host::CallTrace& trace) {
        inUpdate(trace, 2);
        const std::string bytes(65536, 'x');
        for (;;) (void)!write(STDERR_FILENO, bytes.data(), bytes.size());
        return 0;
    });
    const std::string passedOn = testing::internal::GetCapturedStderr();
    EXPECT_EQ(flooding.problem, "the module did not return within 1 s in the update routine of frame 2");
    // One line, cut once and then dropped to its end.
    EXPECT_EQ(passedOn, std::string(gaugeview::ErrorLines::longestLine, 'x') +
                            " [cut: the line goes on past 4096 bytes]\n");
}

// The child's side of a command: its length and bytes.
void readCommand(int channel) {
    std::uint32_t length = 0;
    if (read(channel, &length, sizeof length) != sizeof length) _exit(2);
    std::vector<char> bytes(length);
    if (length > 0 && read(channel, bytes.data(), length) != static_cast<ssize_t>(length)) _exit(2);
}

void tell(int channel, const void* bytes, std::size_t size) {
    if (write(channel, bytes, size) != static_cast<ssize_t>(size)) _exit(2);
}

TEST(IsolatedChild, ACommandIsAnsweredOnTheChannel) {
    gaugeview::IsolatedChild child(5, [](host::CallTrace&, int channel) {
        readCommand(channel);
        const std::uint32_t length = 2;
        tell(channel, &length, sizeof length);
        tell(channel, "ok", 2);
        // Then on until the channel closes.
        for (char rest; read(channel, &rest, 1) > 0;) {
        }
        return 4;
    });
    const auto answer = child.call("frame", {1, 2, 3});
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::string(answer->begin(), answer->end()), "ok");
    // Its own exit status, once the channel has closed.
    const auto end = child.finish();
    EXPECT_EQ(end.status, 4);
    EXPECT_EQ(end.problem, "");
}

struct LyingChild {
    const char* label;
    void (*afterTheCommand)(host::CallTrace& trace, int channel);
    std::string problem;
};

// Whatever the trace or the channel says, the answer is due within the
// time limit and a second of the command, by our clock.
TEST(IsolatedChild, AnAnswerThatDoesNotComeInTimeEndsTheChild) {
    const std::string between = "in the host, between calls into the module";
    const LyingChild cases[] = {
        {"writes the host's idle word while it loops",
         [](host::CallTrace& trace, int) {
             inUpdate(trace, 1);
             for (;;) {
                 trace.stage = host::CallTrace::idle;
                 usleep(1000);
             }
         },
         "the module did not return within 1 s " + between},
        {"keeps the call count ticking",
         [](host::CallTrace& trace, int) {
             inUpdate(trace, 1);
             for (;;) {
                 trace.calls = trace.calls + 1;
                 usleep(1000);
             }
         },
         "the module did not return within 1 s in the update routine of frame 1"},
        {"sends part of an answer",
         [](host::CallTrace&, int channel) {
             const std::uint32_t length = 100;
             tell(channel, &length, sizeof length);
             tell(channel, "0123456789", 10);
             for (;;) pause();
         },
         "the module did not return within 1 s " + between},
        {"announces an answer larger than any",
         [](host::CallTrace&, int channel) {
             const std::uint32_t length = 0xffffffffu;
             tell(channel, &length, sizeof length);
             for (;;) pause();
         },
         "the module's process sent a message of 4294967295 bytes, more than the 65536 an answer may hold, "
         "in answer to gaugeview's frame command, " +
             between},
        {"ends its process in the middle of a command, while the trace says the host is between calls",
         [](host::CallTrace&, int) { _exit(0); }, "the module ended its process (exit status 0) " + between},
    };
    for (const LyingChild& c : cases) {
        SCOPED_TRACE(c.label);
        const auto started = std::chrono::steady_clock::now();
        gaugeview::IsolatedChild child(1, [&](host::CallTrace& trace, int channel) {
            readCommand(channel);
            c.afterTheCommand(trace, channel);
            return 0;
        });
        EXPECT_FALSE(child.call("frame", {1, 2, 3}));
        const auto end = child.finish();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1 + 2));
        EXPECT_EQ(end.status, 1);
        EXPECT_EQ(end.problem, c.problem);
    }
}

TEST(ErrorLines, LinesPassOnAsTheyEndAndALongOneIsCutOnce) {
    std::vector<std::string> out;
    gaugeview::ErrorLines lines([&](const std::string& line) { out.push_back(line); });
    const std::string text = "first\nsec";
    lines.add(text.data(), text.size());
    EXPECT_EQ(out, std::vector<std::string>{"first"});
    const std::string rest = "ond\n";
    lines.add(rest.data(), rest.size());
    // A line of exactly the longest length goes whole; one byte more is cut.
    for (const std::size_t length :
         {gaugeview::ErrorLines::longestLine, gaugeview::ErrorLines::longestLine + 1}) {
        const std::string line(length, 'y');
        for (std::size_t at = 0; at < line.size(); at += 1000)
            lines.add(line.data() + at, std::min<std::size_t>(1000, line.size() - at));
        lines.add("\n", 1);
    }
    lines.add("last", 4);
    lines.finish();
    const std::string full(gaugeview::ErrorLines::longestLine, 'y');
    EXPECT_EQ(out, (std::vector<std::string>{"first", "second", full,
                                             full + " [cut: the line goes on past 4096 bytes]", "last"}));
}

}  // namespace
