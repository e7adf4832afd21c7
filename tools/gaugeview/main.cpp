// gaugeview: draws a gauge module's panel picture without the simulator,
// for one state or for a whole scenario.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "default_scenario.h"
#include "described_view.h"
#include "host/drawing/renderer.h"
#include "host/module_file/host_error.h"
#include "host/panel/panel.h"
#include "isolated_run.h"
#include "module_process.h"
#include "png_file.h"
#include "scenario.h"
#include "scenario_player.h"
#include "serve.h"
#include "token_names.h"
#include "tree_dump.h"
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

int view(const ViewOptions& options, host::CallTrace& trace) {
    // Read the scenario first: its mistakes need no module.
    std::optional<Scenario> scenario;
    if (options.scenario) scenario = loadScenario(options);

    host::Panel panel(options.module, &trace);
    if (scenario) checkGaugeFilters(*scenario, {moduleNameOf(options.module), panel.gaugeName()});
    host::Renderer renderer(host::RenderOptions{.outside = options.outside});
    panel.attachDrawer(&renderer);
    panel.start();
    for (const TokenValue& setting : options.settings) applyValue(setting, panel.variables());

    int framesRun = 0;
    if (scenario) {
        const PlayResult result =
            playScenario(panel, renderer, *scenario, {options.output, options.scale, options.progress});
        framesRun = result.frames;
        const bool lastOnly = std::filesystem::path(options.output).extension() == ".png";
        std::printf("%s: %d frames (%s at %g fps)%s %s", moduleNameOf(options.module).c_str(), result.frames,
                    formatTime(scenario->length()).c_str(), scenario->fps, lastOnly ? ", the last in" : " in",
                    options.output.c_str());
        if (!result.keyFrames.empty()) std::printf(", %zu key frames beside it", result.keyFrames.size());
        std::printf("\n");
    } else {
        for (const auto& [x, y] : options.clicks) panel.click(x, y);
        for (; framesRun < options.frames; ++framesRun) panel.runFrame();
        if (!options.output.empty()) writePng(options.output, renderer.canvas(), options.scale);
    }
    if (options.dump) std::fputs(dumpTree(panel, framesRun).c_str(), stdout);
    for (const std::string& warning : panel.warnings())
        std::fprintf(stderr, "gaugeview: warning: %s\n", warning.c_str());
    return 0;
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
    // A .gau runs in our host's Windows build under Wine, which describes
    // its frames for this program to draw.
    if (isWindowsModule(options.module)) {
        std::optional<Scenario> scenario;
        try {
            if (options.scenario) scenario = loadScenario(options);
        } catch (const std::exception& error) {
            return reported(error);
        }
        return describedView(options, scenario);
    }
    try {
        // The module's loading, routines and drawing in a process of their
        // own: whatever the module does, this one says what became of it.
        const ChildEnd end = runIsolated(options.timeLimit, [&](host::CallTrace& trace) {
            try {
                return view(options, trace);
            } catch (const std::exception& error) {
                return reported(error);
            }
        });
        if (!end.problem.empty())
            std::fprintf(stderr, "gaugeview: %s: %s\n", options.module.c_str(), end.problem.c_str());
        return end.status;
    } catch (const std::exception& error) {
        return reported(error);
    }
}
