// A helper that leaves its module's session and forks on above itself,
// faster than any look through /proc, where the system gives each module
// process a PID namespace of its own: none of its processes outlives its
// module process, on the bench (a restart, the bench's end), on the command
// line and in a one-shot child; and the bench, whose children they never
// become, holds no zombie of theirs. Where the system refuses such
// namespaces, the program says so and ctest counts it as skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench.h"
#include "helper_trail.h"
#include "isolated_run.h"
#include "processes_of.h"
#include "program_run.h"
#include "zombie_children.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string reforker = MODULE_FIXTURE_REFORKS_HELPER;
constexpr int skipped = 77;

// Why this system gives a process no PID namespace of its own, or empty.
std::string namespacesRefused() {
    const pid_t child = fork();
    if (child == 0) _exit(unshare(CLONE_NEWUSER | CLONE_NEWPID) == 0 ? 0 : errno);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    return std::string("this system refuses an unprivileged process a user and PID namespace (") +
           (WIFEXITED(status) ? std::strerror(WEXITSTATUS(status)) : "the probe crashed") +
           "): the helpers end by the sweep alone, which such a helper outruns";
}

std::string namespaceOf(pid_t process, const char* which) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(process) + "/ns/" + which, error).string();
}

gaugeview::BenchValue startHelper() { return gaugeview::parseBenchValue(gaugeview::targetOf(81), "1"); }

TEST(HelperNamespace, OnTheBenchAReforkingHelperEndsWithARestartAndWithTheBench) {
    const HelperTrail trail;
    {
        gaugeview::Bench bench({.modules = {reforker}, .process = {GAUGEVIEW, 1}});
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            ASSERT_TRUE(bench.module(0).running()) << bench.module(0).error();
            // Its helpers are born in a namespace that is not the bench's.
            EXPECT_NE(namespaceOf(bench.module(0).processId(), "pid_for_children"),
                      namespaceOf(getpid(), "pid"));
            const std::uint32_t before = trail.generation();
            bench.set(startHelper());
            ASSERT_TRUE(bench.module(0).running()) << bench.module(0).error();
            ASSERT_TRUE(trail.moves(before)) << "the helper never ran";
            // Its ends are never the bench's to reap.
            EXPECT_EQ(zombie_children::most(1s), 0);
            ASSERT_TRUE(trail.moves(trail.generation())) << "the helper ended by itself";
            bench.reset(gaugeview::targetOf(81));
            bench.restart(0);
            ASSERT_TRUE(bench.module(0).running()) << bench.module(0).error();
            EXPECT_TRUE(trail.stopped()) << "the helper lives on after the restart";
            EXPECT_EQ(processes_of::mapping(reforker), std::vector<pid_t>{bench.module(0).processId()});
        }
        const std::uint32_t before = trail.generation();
        bench.set(startHelper());
        ASSERT_TRUE(trail.moves(before)) << "the helper never ran";
    }
    EXPECT_TRUE(trail.stopped()) << "the helper lives on after the bench";
    EXPECT_TRUE(processes_of::left(reforker).empty());
    EXPECT_EQ(zombie_children::left(), 0);
    processes_of::killAllAndTheirGroups(reforker);
}

TEST(HelperNamespace, OnTheCommandLineAReforkingHelperEndsWithGaugeview) {
    const HelperTrail trail;
    // Frames enough for the helper to be seen at work before gaugeview ends.
    const ProgramRun run = runGaugeview({reforker, "--set", "81=1", "--frames", "300", "-o", "/dev/null"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_GT(trail.generation(), 0u) << "the helper never ran";
    EXPECT_TRUE(trail.stopped()) << "the helper lives on after gaugeview";
    EXPECT_TRUE(processes_of::left(reforker).empty());
    processes_of::killAllAndTheirGroups(reforker);
}

TEST(HelperNamespace, AOneShotChildsReforkingHelperEndsWithIt) {
    const HelperTrail trail;
    const auto end = gaugeview::runIsolated(5, [&](host::CallTrace&) {
        if (fork() == 0) {
            setsid();
            const int fd = open(trail.path().c_str(), O_WRONLY | O_CREAT, 0600);
            for (std::uint32_t generation = 1; generation <= 5000; ++generation) {
                if (pwrite(fd, &generation, sizeof generation, 0) < 0) _exit(1);
                if (fork() > 0) _exit(0);
                usleep(1000);
            }
            _exit(0);
        }
        return trail.moves(0) ? 0 : 2;
    });
    EXPECT_EQ(end.status, 0) << "the helper never ran " << end.problem;
    EXPECT_TRUE(trail.stopped()) << "the helper lives on after the child";
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::string refused = namespacesRefused(); !refused.empty()) {
        std::printf("skipped: %s\n", refused.c_str());
        return skipped;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
