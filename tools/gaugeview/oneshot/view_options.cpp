#include "view_options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "token_names.h"

namespace gaugeview {
namespace {

int wholeNumber(const std::string& option, const std::string& text, int least, int most) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || value < least || value > most)
        throw UsageError(option + " takes a whole number from " + std::to_string(least) + " to " +
                         std::to_string(most) + ", not \"" + text + "\"");
    return static_cast<int>(value);
}

bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The page's first scale when --scale gives none: the gauges are small.
constexpr int benchScale = 3;

// The bench draws on the page: no output file, and clicks and frames come from the page.
ViewOptions checkServeOptions(ViewOptions options, bool framesGiven, bool scaleGiven) {
    if (!options.output.empty()) throw UsageError("--serve draws on the page: leave out -o");
    if (options.dump) throw UsageError("--serve shows the element tree on the page: leave out --dump");
    if (!options.clicks.empty()) throw UsageError("--serve takes clicks on the page: leave out --click");
    if (framesGiven) throw UsageError("--serve runs the frames a change needs: leave out --frames");
    if (options.fps && !options.scenario) throw UsageError("--fps belongs to --scenario");
    if (!scaleGiven) options.scale = benchScale;
    return options;
}

}  // namespace

std::string usageText() {
    return "usage:\n"
           "  gaugeview MODULE.so [--set TOKEN=VALUE]... [--click X,Y]... [--frames N] [--scale K]\n"
           "            [--outside] [--dump] [--time-limit S] [-o OUT.png]\n"
           "  gaugeview MODULE.so --scenario FILE|default [--fps N] [--scale K] [--outside] -o "
           "OUT.gif|OUT.png\n"
           "  gaugeview MODULE.so... --serve [--port N] [--listen ADDRESS] [--set TOKEN=VALUE]...\n"
           "            [--scale K] [--outside] [--scenario FILE|default] [--keep-dir DIR]\n"
           "            [--build COMMAND | --no-build]\n"
           "  gaugeview --print-scenario | --tokens | --help\n"
           "\n"
           "Loads a gauge module into our panel host, runs its frames and draws what the panel would show.\n"
           "\n"
           "  --set TOKEN=VALUE  a simulator value, by token number or name (see --tokens); numbers in\n"
           "                     the units the gauge reads, or nan, inf and -inf (any case) to see what\n"
           "                     a gauge does with them; integer tokens whole, texts as given\n"
           "  --click X,Y        a left click at gauge point X,Y before the first frame\n"
           "  --frames N         frames to run (default 3: some gauges read values one update late)\n"
           "  --scale K          enlarge each pixel to K x K (1 to 16)\n"
           "  --outside          also show what lies outside the background, mouse areas outlined\n"
           "  --dump             print the element tree in tree order after the frames\n"
           "  -o OUT             the picture (PNG), or with --scenario the animated GIF (OUT.gif) or\n"
           "                     the scenario's last frame (OUT.png); key frames of the scenario go\n"
           "                     beside it as OUT-LABEL.png\n"
           "  --scenario FILE    play a scenario file; \"default\" is the built-in whole flight\n"
           "  --fps N            frames per second of the scenario (1 to 50)\n"
           "  --no-progress      no progress line on a long render\n"
           "  --progress         the progress line even when the error output is no terminal, a line\n"
           "                     \"\\rNAME: frame N of M (P%)\" at each percent\n"
           "  --time-limit S     seconds a call into the module may take before its process is\n"
           "                     ended (default 5); the module runs in a process of its own\n"
           "  --print-scenario   print the built-in scenario, a start for your own\n"
           "  --serve            the live bench: a page in the browser with every value, the knobs\n"
           "                     and the scenario player; prints its address and serves until stopped\n"
           "  --port N           the bench's port (default 8300; 0 takes a free one)\n"
           "  --listen ADDRESS   the address the bench answers on (default 127.0.0.1, this machine only)\n"
           "  --keep-dir DIR     the folder of the bench's kept states, each NAME.scenario with its\n"
           "                     pictures beside it (default $XDG_STATE_HOME/gaugeview/kept, or\n"
           "                     ~/.local/state/gaugeview/kept)\n"
           "  --build COMMAND    the command line that builds the modules, run by /bin/sh in this folder\n"
           "                     when a source changes; without it, a module that the source tree's\n"
           "                     native build made (build/native/modules/GAUGE/) is built by\n"
           "                     \"make gauge GAUGE=GAUGE\" on each edit in gauges/GAUGE/, frame/ and\n"
           "                     paint/, and a module elsewhere is reloaded when its file\n"
           "                     changes\n"
           "  --no-build         the bench builds nothing, and reloads each module when its file changes\n"
           "                     (for a build of your own in the terminal)\n"
           "\n"
           "Scenario files: one moment a line, \"TIME ITEM...\" with TIME in seconds or m:ss and items\n"
           "TOKEN=VALUE (numbers glide from the token's previous setting; nan, inf and -inf step),\n"
           "TOKEN:=VALUE (jumps), click=X,Y, key=LABEL (a key frame PNG) and gauge=NAME (the rest of\n"
           "the line for one module or gauge only); lines \"fps N\" and \"end TIME\"; \"outside on|off\"\n"
           "and \"scale K\" for the view and the scale, where the command line gives none; # starts a\n"
           "comment. A scenario file holds at most 1 MiB and lasts at most an hour.\n"
           "\n"
           "Token names:\n" +
           tokenTable();
}

void takeScenarioView(ViewOptions& options, const Scenario& scenario) {
    if (scenario.outside && !options.outside) options.outside = *scenario.outside;
    if (scenario.scale && !options.scaleGiven) options.scale = *scenario.scale;
}

ViewOptions parseOptions(const std::vector<std::string>& arguments) {
    ViewOptions options;
    bool framesGiven = false;
    bool scaleGiven = false;
    std::string benchOption;  // --port, --listen, --build or --no-build, which only --serve takes
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
            return arguments[++i];
        };
        if (argument == "--help" || argument == "-h") {
            options.command = ViewOptions::Command::help;
        } else if (argument == "--tokens") {
            options.command = ViewOptions::Command::tokens;
        } else if (argument == "--print-scenario") {
            options.command = ViewOptions::Command::printScenario;
        } else if (argument == "--set") {
            try {
                options.settings.push_back(parseSetting(value()));
            } catch (const std::invalid_argument& error) {
                throw UsageError(std::string("--set: ") + error.what());
            }
        } else if (argument == "--click") {
            const std::string& point = value();
            const auto comma = point.find(',');
            if (comma == std::string::npos) throw UsageError("--click takes X,Y, not \"" + point + "\"");
            options.clicks.push_back({wholeNumber("--click", point.substr(0, comma), INT32_MIN, INT32_MAX),
                                      wholeNumber("--click", point.substr(comma + 1), INT32_MIN, INT32_MAX)});
        } else if (argument == "--frames") {
            options.frames = wholeNumber(argument, value(), 1, 100000);
            framesGiven = true;
        } else if (argument == "--scale") {
            options.scale = wholeNumber(argument, value(), 1, 16);
            scaleGiven = true;
            options.scaleGiven = true;
        } else if (argument == "--fps") {
            options.fps = wholeNumber(argument, value(), 1, 50);
        } else if (argument == "--outside") {
            options.outside = true;
        } else if (argument == "--dump") {
            options.dump = true;
        } else if (argument == "--time-limit") {
            options.timeLimit = wholeNumber(argument, value(), 1, 3600);
        } else if (argument == "--no-progress") {
            options.progress = false;
        } else if (argument == "--progress") {
            options.progressAlways = true;
        } else if (argument == "-o" || argument == "--output") {
            options.output = value();
        } else if (argument == "--scenario") {
            options.scenario = value();
        } else if (argument == "--serve") {
            options.serve = true;
        } else if (argument == "--port") {
            options.port = wholeNumber(argument, value(), 0, 65535);
            benchOption = argument;
        } else if (argument == "--listen") {
            options.listen = value();
            benchOption = argument;
        } else if (argument == "--keep-dir") {
            options.keepDir = value();
            if (options.keepDir->empty()) throw UsageError("--keep-dir needs a folder");
            benchOption = argument;
        } else if (argument == "--build") {
            options.build = value();
            if (options.build->find_first_not_of(" \t") == std::string::npos)
                throw UsageError("--build takes the command line that builds the modules");
            benchOption = argument;
        } else if (argument == "--no-build") {
            options.noBuild = true;
            benchOption = argument;
        } else if (!argument.empty() && argument[0] == '-') {
            throw UsageError("unknown option " + argument + " (gaugeview --help lists them)");
        } else if (options.module.empty()) {
            options.module = argument;
        } else {
            options.moreModules.push_back(argument);
        }
    }
    if (options.command != ViewOptions::Command::view) return options;
    if (options.module.empty()) throw UsageError("name a gauge module (gaugeview --help)");
    if (options.serve && options.build && options.noBuild)
        throw UsageError(
            "--build names the command the bench builds with; --no-build, that it builds nothing: "
            "give one");
    if (options.serve) return checkServeOptions(options, framesGiven, scaleGiven);
    if (!options.moreModules.empty())
        throw UsageError("one module at a time: \"" + options.moreModules[0] + "\" follows \"" +
                         options.module + "\" (--serve shows several)");
    if (!benchOption.empty()) throw UsageError(benchOption + " belongs to --serve");
    if (options.scenario) {
        if (options.output.empty() || !(endsWith(options.output, ".gif") || endsWith(options.output, ".png")))
            throw UsageError(
                "with --scenario, -o names the animated GIF to write (OUT.gif), or the picture of its last "
                "frame (OUT.png)");
        if (framesGiven) throw UsageError("--frames is for single pictures; a scenario sets its own length");
        if (!options.clicks.empty())
            throw UsageError("--click is for single pictures; put clicks in the scenario");
    } else {
        if (options.output.empty() && !options.dump) throw UsageError("give -o OUT.png, --dump or both");
        if (options.fps) throw UsageError("--fps belongs to --scenario");
    }
    return options;
}

}  // namespace gaugeview
