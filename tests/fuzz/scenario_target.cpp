// Fuzz target: gaugeview's scenario reader on arbitrary text. A scenario it
// accepts must hold together (a frame rate in range, every moment within the
// run, at most an hour of frames) and play: its timeline is sampled at some
// of its frames for the tokens it sets. A text it refuses must end in a
// ScenarioError, never in another exception.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "gauge_tables.h"
#include "host/panel/variable_store.h"
#include "scenario.h"
#include "scenario_player.h"

namespace {

constexpr int sampledFrames = 24;

struct Totals {
    long long inputs = 0;
    long long accepted = 0;
} totals;

void printTotals() { std::printf("scenarios: %lld inputs, %lld accepted\n", totals.inputs, totals.accepted); }

[[noreturn]] void fail(const std::string& text, const std::string& problem) {
    std::fprintf(stderr, "scenario reader: %s\n--- the scenario:\n%s\n---\n", problem.c_str(), text.c_str());
    std::abort();
}

void play(const gaugeview::Scenario& scenario, const std::string& text) {
    if (!(scenario.fps >= 1 && scenario.fps <= 50))
        fail(text, "accepted a frame rate of " + std::to_string(scenario.fps));
    const double length = scenario.length();
    const int frames = scenario.frameCount();
    if (!(length >= 0) || frames < 1) fail(text, "accepted a run of " + std::to_string(length) + " s");
    // A run lasts an hour of flight at most: fps x 3600 frames after the first.
    if (frames > scenario.fps * 3600 + 1)
        fail(text, "accepted a run of " + std::to_string(frames) + " frames at " +
                       std::to_string(scenario.fps) + " fps");
    std::set<std::int32_t> tokens;
    for (const auto& setting : scenario.settings) {
        if (!(setting.time >= 0 && setting.time <= length)) fail(text, "a setting lies outside the run");
        tokens.insert(setting.value.target.token);
    }
    for (const auto& click : scenario.clicks)
        if (!(click.time >= 0 && click.time <= length)) fail(text, "a click lies outside the run");
    for (const auto& key : scenario.keys)
        if (!(key.time >= 0 && key.time <= length)) fail(text, "a key frame lies outside the run");

    // Each gauge's view of it, as gaugeview plays it to a module.
    for (const char* gauge : gaugeview::ownGaugeNames()) {
        gaugeview::Timeline timeline(scenario, gauge, gauge);
        host::VariableStore store;
        for (int i = 0; i < sampledFrames; ++i) {
            const int frame = static_cast<int>(static_cast<long long>(frames - 1) * i / (sampledFrames - 1));
            const double time = scenario.frameTime(frame);
            timeline.apply(time, store);
            for (const std::int32_t token : tokens) (void)timeline.numberAt(token, time);
        }
        (void)gaugeview::frameAt(scenario, length);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(printTotals);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ++totals.inputs;
    gaugeview::Scenario scenario;
    try {
        scenario = gaugeview::parseScenario(text, "fuzzed");
    } catch (const gaugeview::ScenarioError&) {
        return 0;
    }
    ++totals.accepted;
    play(scenario, text);
    return 0;
}
