// The bench on what ships: a gauge's .gau, run under Wine, beside its .so,
// answering every value and click with the same picture, and a faulty .gau
// stopped alone, named, with no process and no zombie left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "bench.h"
#include "bench_client.h"
#include "bench_controls.h"
#include "bench_serving.h"
#include "bench_values.h"
#include "processes_of.h"
#include "zombie_children.h"

namespace {

using nlohmann::json;

const std::string windowsTree = GAUGE_WINDOWS_TREE;
const std::string vannickGau = windowsTree + "/modules/navigation_display/Vannick.gau";
const std::string crashingGau = windowsTree + "/modules/fixture_callback_crashes/FixtureCallbackCrashes.gau";

class GauBench : public testing::Test {
protected:
    static void SetUpTestSuite() { setenv("GAUGEVIEW_WINEPREFIX", (windowsTree + "/wineprefix").c_str(), 1); }
};

TEST_F(GauBench, TheGauBesideItsSoAnswersEveryChangeWithTheSamePicture) {
    gaugeview::Bench bench(
        {.modules = {vannickGau, MODULE_NAVIGATION_DISPLAY}, .outside = true, .process = {GAUGEVIEW}});
    ASSERT_TRUE(bench.module(0).running()) << bench.module(0).error();
    ASSERT_TRUE(bench.module(1).running()) << bench.module(1).error();
    bench_serving::ServerThread server(bench);
    bench_client::Client client(server.port());
    const auto sameNow = [&](const std::string& after) {
        EXPECT_EQ(bench.module(0).png(1), bench.module(1).png(1)) << after;
        const auto difference = client.get("/api/difference?module=0&against=1");
        ASSERT_TRUE(difference) << client.error();
        EXPECT_EQ(difference->status, 200);
        EXPECT_EQ(difference->header("X-Differing-Pixels"), "0") << after;
    };
    sameNow("the start");
    // Halves that msvcrt rounds away from zero, then the knobs.
    for (const auto& [token, value] : {std::pair{343, "2.5"}, {45, "94.5"}, {31, "0.25"}, {344, "-2.5"}}) {
        ASSERT_TRUE(client.post("/api/value", json({{"token", token}, {"value", value}}).dump()));
        sameNow(std::to_string(token) + "=" + value);
    }
    for (const auto& [x, y] : {std::pair{207, -84}, {204, -57}, {261, -56}}) {
        EXPECT_TRUE(bench.click(0, x, y));
        EXPECT_TRUE(bench.click(1, x, y));
        sameNow("a click at " + std::to_string(x) + "," + std::to_string(y));
    }
    // A reload is a restart and one command that plays the knobs' clicks
    // again, under Wine too.
    std::uint64_t reloadCommands[2] = {};
    for (std::size_t module : {0u, 1u}) {
        const std::uint64_t before = bench.module(module).commandsToProcess();
        bench.reload(module);
        EXPECT_EQ(bench.module(module).reloadClicks(), 3) << bench.module(module).error();
        reloadCommands[module] = bench.module(module).commandsToProcess() - before;
    }
    sameNow("a reload of each");
    for (std::size_t module : {0u, 1u}) {
        const std::uint64_t before = bench.module(module).commandsToProcess();
        bench.restart(module);
        EXPECT_EQ(reloadCommands[module], bench.module(module).commandsToProcess() - before + 1);
    }
    // A text's result is its address read as a double: each process has its own.
    const auto comparable = [](json rows) {
        for (auto& row : rows)
            if (row.at("kind") == "string") row.erase("results");
        return rows;
    };
    EXPECT_EQ(comparable(bench.module(0).elements()), comparable(bench.module(1).elements()));
}

struct Fault {
    const char* module;
    const char* says;
    const char* kind;  // variable 81, which sets a process fault off
};

TEST_F(GauBench, AFaultyGauStopsAloneNamedAndLeavesNoProcess) {
    const Fault faults[] = {
        {"fixture_callback_crashes/FixtureCallbackCrashes",
         "the module crashed (EXCEPTION_ACCESS_VIOLATION, an access violation) in the update routine of "
         "frame 1, "
         "in the callback of element 3 (icon, resource 300)",
         "0"},
        {"fixture_update_hangs/FixtureUpdateHangs",
         "the module did not return within 1 s in the update routine", "0"},
        {"fixture_starts_helper/FixtureStartsHelper",
         "the module crashed (EXCEPTION_ACCESS_VIOLATION, an access violation) in the update routine of "
         "frame ",
         "1"},
        {"fixture_writes_its_pipes/FixtureWritesItsPipes",
         "the module's process sent a damaged answer (an answer that begins with byte 193), in answer to the "
         "bench's frames command, in the update routine of frame ",
         "1"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.module);
        const std::string gau = windowsTree + "/modules/" + fault.module + ".gau";
        gaugeview::Bench bench({.modules = {gau, MODULE_NAVIGATION_DISPLAY}, .process = {GAUGEVIEW, 1}});
        if (std::string(fault.kind) != "0")
            bench.set(gaugeview::parseBenchValue(gaugeview::targetOf(81), fault.kind));
        const auto& faulty = bench.module(0);
        EXPECT_FALSE(faulty.running());
        EXPECT_NE(faulty.error().find(gau + ": " + fault.says), std::string::npos) << faulty.error();
        EXPECT_EQ(faulty.processId(), -1);
        // The module beside it goes on.
        bench.set(gaugeview::parseBenchValue(gaugeview::targetOf(343), "2.5"));
        EXPECT_TRUE(bench.module(1).running()) << bench.module(1).error();
        EXPECT_TRUE(processes_of::left(gau).empty());
        processes_of::killAll(gau);
        // What the bench adopted from the module's Wine processes is reaped.
        EXPECT_EQ(zombie_children::left(), 0);
    }
}

}  // namespace
