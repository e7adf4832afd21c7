// gaugeview: draws a gauge module's panel picture without the simulator,
// for one state or for a whole scenario.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "default_scenario.h"
#include "module_process.h"
#include "one_shot_view.h"
#include "scenario.h"
#include "scenario_player.h"
#include "serve.h"
#include "token_names.h"
#include "view_options.h"

namespace {

using namespace gaugeview;

gaugeview::Scenario loadScenario(const ViewOptions& options) {
    Scenario scenario = *options.scenario == defaultScenarioName
                            ? parseScenario(defaultScenarioText(), "default scenario")
                            : readScenarioFile(*options.scenario);
    if (options.fps) scenario.fps = *options.fps;
    return scenario;
}

// The view, frame by frame, in a child process that takes it as steps;
// throws ViewOver once the child's work is over, and for a scenario whose
// gauge filters name no module loaded.
void view(const ViewOptions& options, const std::optional<Scenario>& scenario, OneShotView& child) {
    StepWriter& steps = child.steps();
    steps.load(options.module, options.outside);
    const std::string gaugeName = child.send("load").gaugeName;
    if (scenario) checkGaugeFilters(*scenario, {moduleNameOf(options.module), gaugeName});
    steps.start();
    for (const TokenValue& setting : options.settings) applyValue(setting, steps);
    child.send("start");

    int framesRun = 0;
    if (scenario) {
        const PlayResult result = playScenario(
            child, *scenario, {options.module, gaugeName, options.output, options.scale, options.progress});
        framesRun = result.frames;
        const bool lastOnly = std::filesystem::path(options.output).extension() == ".png";
        std::printf("%s: %d frames (%s at %g fps)%s %s", moduleNameOf(options.module).c_str(), result.frames,
                    formatTime(scenario->length()).c_str(), scenario->fps, lastOnly ? ", the last in" : " in",
                    options.output.c_str());
        if (!result.keyFrames.empty()) std::printf(", %zu key frames beside it", result.keyFrames.size());
        std::printf("\n");
    } else {
        for (const auto& [x, y] : options.clicks) steps.click(x, y);
        for (; framesRun < options.frames; ++framesRun) {
            steps.frame();
            child.frameWritten();
        }
        child.sendFrames();
        if (!options.output.empty()) {
            steps.png(options.output, options.scale);
            child.send("write");
        }
    }
    // What the child prints next follows ours.
    std::fflush(stdout);
    if (options.dump) steps.dump(framesRun);
    steps.warnings();
    steps.unload();
    child.send("finish");
}

}  // namespace

int main(int argc, char** argv) {
    // A module's own process on the bench, started by the bench itself.
    if (argc == 2 && std::string(argv[1]) == moduleProcessOption) return runModuleProcess();
    ViewOptions options;
    try {
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "gaugeview: %s\n", error.what());
        return 2;
    }
    switch (options.command) {
        case ViewOptions::Command::help:
            std::fputs(usageText().c_str(), stdout);
            return 0;
        case ViewOptions::Command::tokens:
            std::fputs(tokenTable().c_str(), stdout);
            return 0;
        case ViewOptions::Command::printScenario:
            std::fputs(defaultScenarioText(), stdout);
            return 0;
        case ViewOptions::Command::view:
            break;
    }
    // Module, scenario and output problems name their file themselves.
    const auto reported = [](const std::exception& error) {
        std::fprintf(stderr, "gaugeview: %s\n", error.what());
        return 1;
    };
    if (options.serve) {
        try {
            return serve(options);
        } catch (const std::exception& error) {
            return reported(error);
        }
    }
    try {
        // The scenario first: its mistakes need no module.
        std::optional<Scenario> scenario;
        if (options.scenario) scenario = loadScenario(options);
        // The module's loading, routines and drawing in a process of their
        // own, taking the view from this one step by step: whatever the
        // module does, this one says what became of it.
        OneShotView child(options.timeLimit);
        try {
            view(options, scenario, child);
        } catch (const ViewOver&) {
        }
        const ChildEnd end = child.finish();
        if (!end.problem.empty())
            std::fprintf(stderr, "gaugeview: %s: %s\n", options.module.c_str(), end.problem.c_str());
        return end.status;
    } catch (const std::exception& error) {
        return reported(error);
    }
}
