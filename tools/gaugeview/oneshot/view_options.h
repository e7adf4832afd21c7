// gaugeview's command line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "scenario.h"

namespace gaugeview {

// A command line gaugeview cannot follow; the message says what to change.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ViewOptions {
    enum class Command { view, help, tokens, printScenario } command = Command::view;
    std::string module;
    std::vector<TokenValue> settings;
    std::vector<std::pair<int, int>> clicks;
    int frames = 3;  // enough for values that gauges refresh one update late
    int scale = 1;
    bool scaleGiven = false;  // by --scale, over a scenario's own
    bool outside = false;
    bool dump = false;
    std::string output;
    std::optional<std::string> scenario;  // a file, or "default"
    std::optional<double> fps;
    bool progress = true;
    bool progressAlways = false;  // the progress line into a pipe too, for a program that shows it
    // Each module runs in a process of its own; a call into it that runs
    // longer than this ends that process.
    int timeLimit = 5;
    // --serve: the live bench in a browser, for any number of modules.
    bool serve = false;
    std::vector<std::string> moreModules;  // after the first, --serve only
    int port = 8300;
    std::string listen = "127.0.0.1";
    // The folder of the bench's kept states; by default the user's state
    // directory's (defaultKeepFolder).
    std::optional<std::string> keepDir;
    // --build: the user's own command line that builds the modules on the
    // bench, in place of the source tree's `make gauge`.
    std::optional<std::string> build;
    bool noBuild = false;  // --no-build: the module files are watched, the bench builds nothing
};

ViewOptions parseOptions(const std::vector<std::string>& arguments);
// The view and the scale a scenario names, where the command line gives
// none: --outside and --scale win.
void takeScenarioView(ViewOptions& options, const Scenario& scenario);
std::string usageText();

inline constexpr const char* defaultScenarioName = "default";

}  // namespace gaugeview
