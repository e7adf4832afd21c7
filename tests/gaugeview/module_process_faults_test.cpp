// A module's process as an adversary: lies on its socket (huge answers and
// a slow relay among them), a trace overwritten, helpers that keep its
// descriptors or leave its process group, faults at its unloading. On the
// command line each ends gaugeview within the time limit and two seconds
// with one message saying what and where; on the bench the card says it,
// the bench's memory stays within its bound, the module beside it goes on,
// and a restart starts afresh. No process of the module is left after either.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "child_processes.h"
#include "fixture.h"
#include "memory_in_use.h"
#include "processes_of.h"
#include "program_run.h"
#include "zombie_children.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int timeLimit = 1;
constexpr auto withinLimit = std::chrono::seconds(timeLimit + 2);

// Under AddressSanitizer a fault is the signal's, not the sanitizer's report.
const bool signalsAsThemselves = [] { return setenv("ASAN_OPTIONS", "handle_segv=0", 1) == 0; }();

::testing::AssertionResult says(const std::string& text, const std::vector<std::string>& parts) {
    for (const std::string& part : parts)
        if (text.find(part) == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << part << "\" not in: " << text;
    return ::testing::AssertionSuccess();
}

struct CommandLineCase {
    const char* module;
    const char* kind;  // the value of variable 81
    std::vector<std::string> says;
};

TEST(ModuleProcessFaults, OnTheCommandLineEachEndsWithinTheLimitSayingWhatAndWhere) {
    ASSERT_TRUE(signalsAsThemselves);
    const CommandLineCase cases[] = {
        {MODULE_FIXTURE_WIPES_ITS_TRACE,
         "1",
         {"the module did not return within 1 s at an unknown place (the module overwrote the host's trace"}},
        // A trace that says the host is between calls, or one whose call
        // count ticks on, shows no call overrunning: gaugeview's own clock
        // ends the command all the same, saying where the trace last was.
        {MODULE_FIXTURE_WIPES_ITS_TRACE,
         "2",
         {"the module's process did not send its whole answer to gaugeview's frames command within 2 s, in "
          "the "
          "host, between calls into the module"}},
        {MODULE_FIXTURE_WIPES_ITS_TRACE,
         "3",
         {"the module did not return within 1 s in the update routine of frame 1"}},
        // What the module tells on the one-shot's socket is no answer.
        {MODULE_FIXTURE_LIES_ON_ITS_SOCKET,
         "1",
         {"the module's process sent an answer of 4294967295 bytes, beyond the ",
          " it may hold, in answer to gaugeview's frames command, in the update routine of frame 1"}},
        {MODULE_FIXTURE_LIES_ON_ITS_SOCKET,
         "3",
         {"the module's process sent a damaged answer (an answer that begins with byte 193), in answer to "
          "gaugeview's frames command, in the update routine of frame 1"}},
        // A slow relay on the channel: each part of the answer in time, the whole not.
        {MODULE_FIXTURE_LIES_ON_ITS_SOCKET,
         "9",
         {"the module's process did not send its whole answer to gaugeview's frames command within 2 s, "}},
        // The helpers keep the error output open; the crash is seen all the same.
        {MODULE_FIXTURE_FORKS_HELPERS,
         "1",
         {"the module crashed (SIGSEGV, Segmentation fault) in the update routine of frame 1"}},
        {MODULE_FIXTURE_UNLOADING_FAULT,
         "1",
         {"the module did not return within 1 s in the module's unloading"}},
        {MODULE_FIXTURE_UNLOADING_FAULT,
         "2",
         {"the module crashed (SIGSEGV, ", ") in the module's unloading"}},
        {MODULE_FIXTURE_UNLOADING_FAULT,
         "3",
         {"the module ended its process (exit status 3) in the module's unloading"}},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " with 81=" + c.kind);
        const auto started = Clock::now();
        const ProgramRun run = runGaugeview({c.module, "--set", std::string("81=") + c.kind, "--time-limit",
                                             std::to_string(timeLimit), "-o", "/dev/null"});
        EXPECT_LT(Clock::now() - started, withinLimit);
        EXPECT_EQ(run.status, 1);
        const std::string prefix = std::string("gaugeview: ") + c.module + ": ";
        EXPECT_EQ(run.output.rfind(prefix, 0), 0u) << run.output;
        EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
        EXPECT_TRUE(says(run.output, c.says));
        EXPECT_TRUE(processes_of::left(c.module).empty());
        processes_of::killAll(c.module);
    }
}

// The module returns and its process ends, while its helpers would keep its
// error output open for ever: gaugeview ends at once, and so do they.
TEST(ModuleProcessFaults, HelpersThatOutliveTheModulesWorkEndWithIt) {
    const auto started = Clock::now();
    const ProgramRun run = runGaugeview({MODULE_FIXTURE_FORKS_HELPERS, "--set", "81=2", "-o", "/dev/null"});
    EXPECT_LT(Clock::now() - started, withinLimit);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(processes_of::left(MODULE_FIXTURE_FORKS_HELPERS).empty());
    processes_of::killAll(MODULE_FIXTURE_FORKS_HELPERS);
}

// Ended by a signal, gaugeview takes the module's process and its helpers
// along, and ends by that signal itself.
TEST(ModuleProcessFaults, ASignalThatEndsGaugeviewEndsTheModulesProcesses) {
    const std::string module = MODULE_FIXTURE_FORKS_HELPERS;
    const pid_t gaugeview = fork();
    ASSERT_GE(gaugeview, 0);
    if (gaugeview == 0) {
        execl(GAUGEVIEW, GAUGEVIEW, module.c_str(), "--set", "81=3", "--time-limit", "60", "-o", "/dev/null",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The module process and both helpers.
    const auto until = Clock::now() + 10s;
    while (processes_of::mapping(module).size() < 3 && Clock::now() < until) usleep(20000);
    EXPECT_EQ(processes_of::mapping(module).size(), 3u);
    kill(gaugeview, SIGTERM);
    int status = 0;
    waitpid(gaugeview, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(processes_of::left(module).empty());
    processes_of::killAll(module);
}

gaugeview::BenchValue kindValue(const char* kind) {
    return gaugeview::parseBenchValue(gaugeview::targetOf(81), kind);
}

// What one answer may take of the bench's memory, whatever it holds: the
// bench reads at most 2 MiB of state and parses at most 250,000 values of
// it (about 25 MiB at most).
constexpr long long mostAnswerMemory = 48ll << 20;

struct BenchCase {
    const char* module;
    const char* kind;
    std::vector<std::string> says;
    int restarts;
};

TEST(ModuleProcessFaults, OnTheBenchEachStopsItsModuleAloneAndARestartRecovers) {
    ASSERT_TRUE(signalsAsThemselves);
    const std::string inAnUpdate = "in the update routine of frame ";
    const BenchCase cases[] = {
        {MODULE_FIXTURE_LIES_ON_ITS_SOCKET,
         "1",
         {"the module's process sent an answer of 4294967295 bytes, beyond the ",
          " it may hold, in answer to the bench's frames command, ", inAnUpdate},
         1},
        {MODULE_FIXTURE_LIES_ON_ITS_SOCKET,
         "2",
         {"the module did not return within 1 s ", inAnUpdate, "; it had sent 10 bytes of a message of 100"},
         1},
        {MODULE_FIXTURE_LIES_ON_ITS_SOCKET,
         "3",
         {"the module's process sent a damaged answer (", inAnUpdate},
         1},
        {MODULE_FIXTURE_LIES_ON_ITS_SOCKET,
         "4",
         {"the module did not return within 1 s ", inAnUpdate, "; it had closed its end of the socket"},
         1},
        {MODULE_FIXTURE_LIES_ON_ITS_SOCKET,
         "5",
         {"the module's process sent a damaged answer (an answer that begins with byte 132)"},
         1},
        // A well-formed answer of 60 MB, and one of 2 MB: refused at their
        // length, unread.
        {MODULE_FIXTURE_LIES_ON_ITS_SOCKET,
         "6",
         {"the module's process sent an answer of 60000015 bytes, beyond the ",
          " it may hold, in answer to the bench's frames command, ", inAnUpdate},
         1},
        {MODULE_FIXTURE_LIES_ON_ITS_SOCKET,
         "7",
         {"the module's process sent an answer of 2000015 bytes, beyond the ",
          " it may hold, in answer to the bench's frames command, ", inAnUpdate},
         1},
        // Within the bound, read by the checked reader.
        {MODULE_FIXTURE_LIES_ON_ITS_SOCKET,
         "8",
         {"the module's process sent a damaged answer (", inAnUpdate},
         1},
        // Each message in time, the whole answer not.
        {MODULE_FIXTURE_LIES_ON_ITS_SOCKET,
         "9",
         {"the module's process did not send its whole answer to the bench's frames command within 2 s, "},
         1},
        {MODULE_FIXTURE_WIPES_ITS_TRACE,
         "1",
         {"the module did not return within 1 s at an unknown place"},
         1},
        {MODULE_FIXTURE_FORKS_HELPERS, "1", {"the module crashed (SIGSEGV, ", inAnUpdate}, 5},
    };
    for (const BenchCase& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " with 81=" + c.kind);
        gaugeview::Bench bench({.modules = {c.module, MODULE_FIXTURE}, .process = {GAUGEVIEW, timeLimit}});
        for (int round = 0; round <= c.restarts; ++round) {
            if (round > 0) {
                bench.reset(gaugeview::targetOf(81));
                bench.restart(0);
            }
            ASSERT_TRUE(bench.module(0).running()) << bench.module(0).error();
            support::resetPeakMemory();
            const long long before = support::memoryInUse();
            const auto started = Clock::now();
            bench.set(kindValue(c.kind));
            EXPECT_LT(Clock::now() - started, withinLimit);
            EXPECT_LT(support::peakMemoryInUse() - before, mostAnswerMemory);
            const auto& faulty = bench.module(0);
            EXPECT_FALSE(faulty.running());
            EXPECT_EQ(faulty.error().rfind(std::string(c.module) + ": ", 0), 0u) << faulty.error();
            EXPECT_TRUE(says(faulty.error(), c.says));
            EXPECT_EQ(faulty.processId(), -1);
        }
        // The module beside it goes on.
        bench.set(gaugeview::parseBenchValue(gaugeview::targetOf(65), "90"));
        ASSERT_TRUE(bench.module(1).running()) << bench.module(1).error();
        EXPECT_EQ(bench.module(1).elements().at(fixture::pointer).at("results").at(0), "90");
        EXPECT_TRUE(processes_of::left(c.module).empty());
        processes_of::killAll(c.module);
    }
}

// The bench's end takes every module's process and its helpers along.
TEST(ModuleProcessFaults, TheBenchsEndEndsEveryProcessOfItsModules) {
    const std::string module = MODULE_FIXTURE_FORKS_HELPERS;
    {
        gaugeview::Bench bench({.modules = {module}, .process = {GAUGEVIEW, timeLimit}});
        bench.set(kindValue("2"));  // helpers, and the gauge goes on
        ASSERT_TRUE(bench.module(0).running()) << bench.module(0).error();
        // The module process and both helpers; the double fork's middle one has gone.
        const auto until = Clock::now() + 5s;
        while (processes_of::mapping(module).size() < 3 && Clock::now() < until) usleep(20000);
        EXPECT_EQ(processes_of::mapping(module).size(), 3u);
    }
    EXPECT_TRUE(processes_of::left(module).empty());
    processes_of::killAll(module);
}

// Whether what the process starts lives in a PID namespace not this program's.
bool ownNamespace(pid_t process) {
    std::error_code error;
    const auto of = [&](const std::string& path) {
        return std::filesystem::read_symlink(path, error).string();
    };
    return of("/proc/" + std::to_string(process) + "/ns/pid_for_children") != of("/proc/self/ns/pid");
}

// What the bench adopts is reaped as it ends, whether or not the system
// gives module processes namespaces of their own: the orphans of a chain
// of processes each of which forks and ends, and those of a module's helper
// that forks on above itself; a child its starter waits for is left to it.
TEST(ModuleProcessFaults, WhatTheBenchAdoptsIsReapedAsItEnds) {
    const std::string reforker = MODULE_FIXTURE_REFORKS_HELPER;
    gaugeview::Bench bench({.modules = {MODULE_FIXTURE, reforker}, .process = {GAUGEVIEW, timeLimit}});
    ASSERT_TRUE(bench.module(0).running()) << bench.module(0).error();
    // 400 generations, each the bench's once its parent has gone.
    const pid_t chain = fork();
    ASSERT_GE(chain, 0);
    if (chain == 0) {
        setsid();
        for (int generation = 0; generation < 400; ++generation) {
            const pid_t next = fork();
            if (next != 0) _exit(next > 0 ? 0 : 1);
            usleep(500);
        }
        _exit(0);
    }
    EXPECT_LE(zombie_children::most(1s), 2);
    EXPECT_EQ(zombie_children::left(), 0);

    // The module's helper, where its process keeps it in a namespace of its
    // own: elsewhere it may outrun the sweep and every cleanup.
    if (ownNamespace(bench.module(1).processId())) {
        bench.set(kindValue("1"));
        ASSERT_TRUE(bench.module(1).running()) << bench.module(1).error();
        EXPECT_LE(zombie_children::most(1s), 2);
        bench.reset(gaugeview::targetOf(81));
        bench.restart(1);
        EXPECT_TRUE(processes_of::left(reforker, 2s).size() <= 1u);
        EXPECT_EQ(zombie_children::left(), 0);
    }

    // A child in a group of its own that its starter waits for, and a plain
    // fork's, in this program's group: each ended long since, and its
    // starter's to take.
    const pid_t own = gaugeview::startOwnChild([] {
        const pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            _exit(7);
        }
        return child;
    });
    ASSERT_GT(own, 0);
    const pid_t plain = fork();
    if (plain == 0) _exit(5);
    ASSERT_GT(plain, 0);
    usleep(200000);
    int status = 0;
    EXPECT_EQ(waitpid(own, &status, 0), own);
    gaugeview::ownChildReaped(own);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
    EXPECT_EQ(waitpid(plain, &status, 0), plain);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5) << status;
}

// A fault while the bench starts costs it only that module.
TEST(ModuleProcessFaults, AFaultyModuleAtTheBenchsStartIsNamedAndTheOthersGoOn) {
    gaugeview::Bench bench({.modules = {MODULE_FIXTURE_LIES_ON_ITS_SOCKET, MODULE_FIXTURE},
                            .settings = {kindValue("3").value},
                            .process = {GAUGEVIEW, timeLimit}});
    EXPECT_TRUE(says(bench.module(0).error(), {std::string(MODULE_FIXTURE_LIES_ON_ITS_SOCKET) +
                                               ": the module's process sent a damaged answer ("}));
    EXPECT_TRUE(bench.module(1).running()) << bench.module(1).error();
    EXPECT_NE(bench.module(1).picture(), nullptr);
}

}  // namespace
