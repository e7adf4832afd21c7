// Modules that crash, hang or that the loader gives up on, on the bench
// beside a sound one: each runs in a process of its own and stops alone,
// its card saying what happened and where; the sound one goes on, and its
// picture is served.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench.h"
#include "bench_client.h"
#include "bench_serving.h"
#include "fixture.h"
#include "loader_damage.h"
#include "module_copies.h"

namespace {

using nlohmann::json;

struct Stopped {
    std::size_t module;
    std::vector<std::string> says;
};

// Faulty modules at 0, 2, 3 and 4 (one the checks refuse before the loader
// would trip on it) with what each card must say; the sound fixture at 1.
struct FaultyBench {
    FaultyBench()
        : damage(loader_damage::versionNeedOfAnotherFile(module_copies::readFile(MODULE_NAVIGATION_DISPLAY))),
          loaderFails(MODULE_NAVIGATION_DISPLAY, "bench-version-of-another-file", damage.file),
          bench(gaugeview::BenchSetup{
              .modules = {MODULE_FIXTURE_UPDATE_FAULT, MODULE_FIXTURE, MODULE_FIXTURE_UPDATE_HANGS,
                          MODULE_FIXTURE_CALLBACK_CRASHES, loaderFails.path()},
              .process = {GAUGEVIEW, 1}}) {}

    void expectStopped() const {
        const Stopped stopped[] = {
            {0, {"the module crashed (SIGILL, ", "in the update routine of frame 1"}},
            {2, {"the module did not return within 1 s in the update routine of frame 1"}},
            {3, {"the module crashed (SIGSEGV, ", "in the callback of element 3 (icon, resource 300)"}},
            {4, {"names library " + damage.namedFile + ", which is no DT_NEEDED of the module"}},
        };
        for (const Stopped& s : stopped) {
            const auto& module = bench.module(s.module);
            EXPECT_FALSE(module.running()) << module.path();
            EXPECT_EQ(module.error().rfind(module.path() + ": ", 0), 0u) << module.error();
            for (const std::string& part : s.says)
                EXPECT_NE(module.error().find(part), std::string::npos) << module.error();
        }
    }

    loader_damage::NeedOfAnotherFile damage;
    module_copies::ScratchModule loaderFails;
    gaugeview::Bench bench;
};

// Under AddressSanitizer a fault is the signal's, not the sanitizer's report.
const bool signalsAsThemselves = [] { return setenv("ASAN_OPTIONS", "handle_segv=0", 1) == 0; }();

TEST(BenchFaults, EachFaultyModuleStopsAloneAndARestartStartsAFreshProcess) {
    ASSERT_TRUE(signalsAsThemselves);
    FaultyBench faulty;
    faulty.expectStopped();
    auto& sound = faulty.bench.module(1);
    ASSERT_TRUE(sound.running()) << sound.error();
    faulty.bench.set(gaugeview::parseBenchValue(gaugeview::targetOf(65), "90"));
    EXPECT_EQ(faulty.bench.module(1).elements().at(fixture::pointer).at("results").at(0), "90");
    EXPECT_THROW(faulty.bench.click(3, 35, 5), gaugeview::BenchError);
    // A fresh process each time, which meets the same fault.
    faulty.bench.restart(0);
    faulty.bench.restart(2);
    faulty.expectStopped();
    EXPECT_TRUE(faulty.bench.module(1).running());
}

TEST(BenchFaults, TheServerShowsTheErrorsAndServesTheSoundModulesPicture) {
    FaultyBench faulty;
    bench_serving::ServerThread server(faulty.bench);
    bench_client::Client client(server.port());

    const auto state = client.get("/api/state");
    ASSERT_TRUE(state);
    ASSERT_EQ(state->status, 200);
    const json modules = json::parse(state->body).at("modules");
    EXPECT_TRUE(modules.at(1).at("running").get<bool>());
    for (const std::size_t stopped : {0u, 2u, 3u, 4u}) {
        EXPECT_FALSE(modules.at(stopped).at("running").get<bool>());
        EXPECT_EQ(modules.at(stopped).at("error").get<std::string>(), faulty.bench.module(stopped).error());
    }
    // The dock's line for each stopped module, none for the sound one.
    const json events = json::parse(state->body).at("events");
    ASSERT_EQ(events.size(), 4u) << events;
    for (const json& event : events) {
        const std::size_t module = event.at("module");
        EXPECT_NE(module, 1u);
        EXPECT_EQ(event.at("kind"), "doesNotLoad");
        EXPECT_TRUE(event.at("failed").get<bool>());
        EXPECT_EQ(event.at("text"), "does not load: " + faulty.bench.module(module).error());
    }
    const auto picture = client.get("/api/picture?module=1");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->header("Content-Type"), "image/png");
}

}  // namespace
