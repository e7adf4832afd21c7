// gaugeview: draws a gauge module's panel picture without the simulator,
// for one state or for a whole scenario.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "default_scenario.h"
#include "described_view.h"
#include "scenario.h"
#include "serve.h"
#include "token_names.h"
#include "view_options.h"

namespace {

using namespace gaugeview;

// The default scenario's name is compared first, so a file of that same name is not read. A frame
// rate from the options replaces the scenario's own. options.scenario must be set, as it is
// dereferenced unchecked.
gaugeview::Scenario loadScenario(const ViewOptions& options) {
    Scenario scenario = *options.scenario == defaultScenarioName
                            ? parseScenario(defaultScenarioText(), "default scenario")
                            : readScenarioFile(*options.scenario);
    if (options.fps) scenario.fps = *options.fps;
    return scenario;
}

}  // namespace

int main(int argc, char** argv) {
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
    // The module runs in a module server of its own (a .gau in our host's
    // Windows build under Wine), which describes its frames for this
    // program to draw: whatever the module does, this one says what became
    // of it.
    std::optional<Scenario> scenario;
    try {
        if (options.scenario) {
            scenario = loadScenario(options);
            takeScenarioView(options, *scenario);
        }
    } catch (const std::exception& error) {
        return reported(error);
    }
    return describedView(options, scenario);
}
