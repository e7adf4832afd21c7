/*
 * Turns the command line into a ViewOptions, or throws a UsageError that says what to change. A
 * table of option rows drives both the parser and the help: CommandLine registers each row with
 * CLI11, parse sorts out failures and unknown options, and read then calls the rows' readers in
 * the order the options were given. The readers check single values and note in a Reading which
 * options appeared. parseOptions comes last and refuses combinations that do not fit the chosen
 * mode, so a bad single value is reported before a bad combination.
 */
#include "view_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>

#include "token_names.h"
#include "usage_format.h"

namespace gaugeview {
namespace {

// The whole text must be the number: "12x" stops strtol early, so end falls short of the text's
// end. The empty text needs its own test, since strtol then leaves end at the start, which is also
// the end, and would give 0. ERANGE catches what does not fit a long, and the bounds, both
// included, make the cast to int exact. Leading blanks and a plus sign pass, as strtol skips them.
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
    // The length test comes first because the subtraction would wrap around for a text shorter
    // than the ending, and compare would throw for a start past the end.
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The page's first scale when --scale gives none: the gauges are small.
constexpr int benchScale = 3;

// The bench draws on the page: no output file, and clicks and frames come from the page.
ViewOptions checkServeOptions(ViewOptions options, bool framesGiven, bool scaleGiven) {
    // The first conflict found is the one reported, so a command line with both -o and --dump
    // hears of -o first.
    if (!options.output.empty()) throw UsageError("--serve draws on the page: leave out -o");
    if (options.dump) throw UsageError("--serve shows the element tree on the page: leave out --dump");
    if (!options.clicks.empty()) throw UsageError("--serve takes clicks on the page: leave out --click");
    if (framesGiven) throw UsageError("--serve runs the frames a change needs: leave out --frames");
    if (options.fps && !options.scenario) throw UsageError("--fps belongs to --scenario");
    // Only the scale changes here, not options.scaleGiven: that stays false, so a scenario's own
    // scale can still replace this one in takeScenarioView.
    if (!scaleGiven) options.scale = benchScale;
    return options;
}

// What the options read so far, beside the options themselves.
struct Reading {
    // Starts at the defaults of ViewOptions; each reader overwrites or appends to it. The flags
    // below tell a given option from a default of the same value, as with --frames 3.
    ViewOptions options;
    bool framesGiven = false;
    bool scaleGiven = false;
    std::string benchOption;  // the last of the options that only --serve takes
};

// Reads one occurrence of an option: its name and its value ("" for a flag).
using OptionReader = void (*)(Reading& reading, const std::string& option, const std::string& value);

// One row defines an option for the parser, the help and the reading alike. The readers are
// lambdas without captures, so they convert to a plain function pointer and can reach nothing but
// the Reading they are handed.
struct OptionRow {
    const char* names;
    const char* value;  // the value's name in the help, or null for a flag
    const char* group;  // "" for the commands the synopsis names
    const char* help;
    OptionReader read;
};

// These are the group headings of the table. UsageFormatter compares group names by their text and
// orders the groups by the first option of each, so moving a row can move a whole group in the
// help.
constexpr const char* picture = "a picture";
constexpr const char* flight = "a scenario";
constexpr const char* bench = "the bench";

// The options in the order the help lists them, each with what reads it.
const OptionRow optionRows[] = {
    {"-h,--help", nullptr, "", "",
     [](Reading& r, auto&, auto&) { r.options.command = ViewOptions::Command::help; }},
    {"--tokens", nullptr, "", "",
     [](Reading& r, auto&, auto&) { r.options.command = ViewOptions::Command::tokens; }},
    {"--set", "TOKEN=VALUE", picture,
     "a simulator value, by token number or name (see --tokens); numbers in\n"
     "the units the gauge reads, or nan, inf and -inf (any case) to see what\n"
     "a gauge does with them; integer tokens whole, texts as given",
     [](Reading& r, auto&, const std::string& value) {
         try {
             // Settings pile up in the order given, so the same token may appear twice here;
             // nothing at this point drops the earlier one.
             r.options.settings.push_back(parseSetting(value));
         } catch (const std::invalid_argument& error) {
             // parseSetting reports a bad setting as std::invalid_argument; it is rethrown as a
             // UsageError so that callers have one type to catch for a bad command line.
             throw UsageError(std::string("--set: ") + error.what());
         }
     }},
    {"--click", "X,Y", picture, "a left click at gauge point X,Y before the first frame",
     [](Reading& r, auto&, const std::string& point) {
         // Splits at the first comma: "12,-3" gives 12 and -3. In "1,2,3" the second part is
         // "2,3", which wholeNumber refuses, as it does the empty part of "5,".
         const auto comma = point.find(',');
         if (comma == std::string::npos) throw UsageError("--click takes X,Y, not \"" + point + "\"");
         r.options.clicks.push_back({wholeNumber("--click", point.substr(0, comma), INT32_MIN, INT32_MAX),
                                     wholeNumber("--click", point.substr(comma + 1), INT32_MIN, INT32_MAX)});
     }},
    {"--frames", "N", picture, "frames to run (default 3: some gauges read values one update late)",
     [](Reading& r, const std::string& option, const std::string& value) {
         r.options.frames = wholeNumber(option, value, 1, 100000);
         // Noted apart from the value, because --frames has no place beside --serve or --scenario
         // even when it repeats the default.
         r.framesGiven = true;
     }},
    {"--scale", "K", picture, "enlarge each pixel to K x K (1 to 16)",
     [](Reading& r, const std::string& option, const std::string& value) {
         r.options.scale = wholeNumber(option, value, 1, 16);
         // Recorded twice for two uses: this one lets parseOptions choose the bench's default, and
         // the one in the options travels on to takeScenarioView.
         r.scaleGiven = true;
         r.options.scaleGiven = true;
     }},
    {"--outside", nullptr, picture, "also show what lies outside the background, mouse areas outlined",
     [](Reading& r, auto&, auto&) { r.options.outside = true; }},
    {"--dump", nullptr, picture, "print the element tree in tree order after the frames",
     [](Reading& r, auto&, auto&) { r.options.dump = true; }},
    {"-o,--output", "OUT", picture,
     "the picture (PNG), or with --scenario the animated GIF (OUT.gif) or\n"
     "the scenario's last frame (OUT.png); key frames of the scenario go\n"
     "beside it as OUT-LABEL.png",
     [](Reading& r, auto&, const std::string& value) { r.options.output = value; }},
    {"--scenario", "FILE", flight, "play a scenario file; \"default\" is the built-in whole flight",
     [](Reading& r, auto&, const std::string& value) { r.options.scenario = value; }},
    {"--fps", "N", flight, "frames per second of the scenario (1 to 50)",
     [](Reading& r, const std::string& option, const std::string& value) {
         r.options.fps = wholeNumber(option, value, 1, 50);
     }},
    {"--no-progress", nullptr, flight, "no progress line on a long render",
     [](Reading& r, auto&, auto&) { r.options.progress = false; }},
    {"--progress", nullptr, flight,
     "the progress line even when the error output is no terminal, a line\n"
     "\"\\rNAME: frame N of M (P%)\" at each percent",
     [](Reading& r, auto&, auto&) { r.options.progressAlways = true; }},
    {"--time-limit", "S", flight,
     "seconds a call into the module may take before its process is\n"
     "ended (default 5); the module runs in a process of its own",
     [](Reading& r, const std::string& option, const std::string& value) {
         r.options.timeLimit = wholeNumber(option, value, 1, 3600);
     }},
    {"--print-scenario", nullptr, flight, "print the built-in scenario, a start for your own",
     [](Reading& r, auto&, auto&) { r.options.command = ViewOptions::Command::printScenario; }},
    {"--serve", nullptr, bench,
     "the live bench: a page in the browser with every value, the knobs\n"
     "and the scenario player; prints its address and serves until stopped",
     [](Reading& r, auto&, auto&) { r.options.serve = true; }},
    {"--port", "N", bench, "the bench's port (default 8300; 0 takes a free one)",
     [](Reading& r, const std::string& option, const std::string& value) {
         r.options.port = wholeNumber(option, value, 0, 65535);
         // Remembered so that parseOptions can refuse the option by name when --serve is absent.
         // Each reader of an option that only the bench takes has to set this, or the option would
         // be ignored without a word.
         r.benchOption = option;
     }},
    {"--listen", "ADDRESS", bench, "the address the bench answers on (default 127.0.0.1, this machine only)",
     [](Reading& r, const std::string& option, const std::string& value) {
         r.options.listen = value;
         r.benchOption = option;
     }},
    {"--keep-dir", "DIR", bench,
     "the folder of the bench's kept states, each NAME.scenario with its\n"
     "pictures beside it (default $XDG_STATE_HOME/gaugeview/kept, or\n"
     "~/.local/state/gaugeview/kept)",
     [](Reading& r, const std::string& option, const std::string& value) {
         if (value.empty()) throw UsageError("--keep-dir needs a folder");
         r.options.keepDir = value;
         r.benchOption = option;
     }},
    {"--build", "COMMAND", bench,
     "the command line that builds the modules, run by /bin/sh in this folder\n"
     "when a source changes; without it, a module that the source tree's\n"
     "native build made (build/native/modules/GAUGE/) is built by\n"
     "\"make gauge GAUGE=GAUGE\" on each edit in gauges/GAUGE/, frame/ and\n"
     "paint/, and a module elsewhere is reloaded when its file\n"
     "changes",
     [](Reading& r, const std::string& option, const std::string& value) {
         // Finds no character other than a blank or a tab, which covers the empty text too, so a
         // command of blanks alone is refused here.
         if (value.find_first_not_of(" \t") == std::string::npos)
             throw UsageError("--build takes the command line that builds the modules");
         r.options.build = value;
         r.benchOption = option;
     }},
    {"--no-build", nullptr, bench,
     "the bench builds nothing, and reloads each module when its file changes\n"
     "(for a build of your own in the terminal)",
     [](Reading& r, const std::string& option, auto&) {
         r.options.noBuild = true;
         r.benchOption = option;
     }},
};

constexpr const char* synopsis =
    "usage:\n"
    "  gaugeview MODULE.so [--set TOKEN=VALUE]... [--click X,Y]... [--frames N] [--scale K]\n"
    "            [--outside] [--dump] [--time-limit S] [-o OUT.png]\n"
    "  gaugeview MODULE.so --scenario FILE|default [--fps N] [--scale K] [--outside] -o OUT.gif|OUT.png\n"
    "  gaugeview MODULE.so... --serve [--port N] [--listen ADDRESS] [--set TOKEN=VALUE]...\n"
    "            [--scale K] [--outside] [--scenario FILE|default] [--keep-dir DIR]\n"
    "            [--build COMMAND | --no-build]\n"
    "  gaugeview --print-scenario | --tokens | --help\n";

constexpr const char* scenarioFiles =
    "Scenario files: one moment a line, \"TIME ITEM...\" with TIME in seconds or m:ss and items\n"
    "TOKEN=VALUE (numbers glide from the token's previous setting; nan, inf and -inf step),\n"
    "TOKEN:=VALUE (jumps), click=X,Y, key=LABEL (a key frame PNG) and gauge=NAME (the rest of\n"
    "the line for one module or gauge only); lines \"fps N\" and \"end TIME\"; \"outside on|off\"\n"
    "and \"scale K\" for the view and the scale, where the command line gives none; # starts a\n"
    "comment. A scenario file holds at most 1 MiB and lasts at most an hour.\n";

// The command line's parser: every option of the table, each taking one
// value at each occurrence, and the modules; options it does not know are
// left over for the message that names them.
struct CommandLine {
    CLI::App app{
        "Loads a gauge module into our panel host, runs its frames and draws what the panel would show.",
        "gaugeview"};
    // The parser keeps a reference to this vector and fills it during parse, so both live in the
    // same object.
    std::vector<std::string> modules;
    // Leads from CLI11's option back to its table row. The app owns the options and the table is
    // static, so the pointers on both sides last as long as this object.
    std::map<const CLI::Option*, const OptionRow*> rows;

    CommandLine() {
        // Removes CLI11's own help flag. The table has its own -h,--help row, which would clash
        // with it, and help is to be read as a command like --tokens rather than end the parse
        // with an exception.
        app.set_help_flag();
        // Without this CLI11 would throw on an unknown argument itself; instead such arguments
        // wait in app.remaining(), where parse and read look at them.
        app.allow_extras();
        app.formatter(std::make_shared<UsageFormatter>(synopsis));
        app.footer(std::string(scenarioFiles) + "\nToken names:\n" + tokenTable());
        app.add_option("modules", modules);
        for (const OptionRow& row : optionRows) {
            // The empty callback stores nothing; the values stay in the option's results for read
            // to fetch. Taking exactly one value and no extra ones keeps a module after an option
            // apart from its value, as in "--scale 2 MODULE.so".
            CLI::Option* option = row.value ? app.add_option(row.names, CLI::callback_t(), row.help)
                                                  ->type_name(row.value)
                                                  ->expected(1)
                                                  ->allow_extra_args(false)
                                            : app.add_flag(row.names)->description(row.help);
            // TakeAll keeps the value of every occurrence, which read relies on when it counts
            // them. So --set and --click may repeat, and where a reader assigns a plain value, the
            // last one given wins.
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)->group(row.group);
            rows[option] = &row;
        }
    }

    const OptionRow* rowNamed(const std::string& argument) const {
        for (const auto& [option, row] : rows)
            if (option->check_name(argument)) return row;
        return nullptr;
    }

    void parse(const std::vector<std::string>& arguments) {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        try {
            app.parse(reversed);
        } catch (const CLI::ArgumentMismatch& error) {
            // Any argument after an option is its value: only the last can lack one.
            const OptionRow* last = arguments.empty() ? nullptr : rowNamed(arguments.back());
            // A command line that ends in "-o" gives "-o needs a value", naming the option as it
            // was typed; any other mismatch keeps CLI11's own message.
            if (last != nullptr && last->value != nullptr)
                throw UsageError(arguments.back() + " needs a value");
            throw UsageError(error.what());
        } catch (const CLI::ParseError& error) {
            throw UsageError(error.what());
        }
        // Leftovers without a dash pass, because read adds them to the modules.
        for (const std::string& extra : app.remaining())
            if (!extra.empty() && extra[0] == '-')
                throw UsageError("unknown option " + extra + " (gaugeview --help lists them)");
    }

    // Each option's occurrences read in the order they were given.
    Reading read() const {
        Reading reading;
        // The parse order names an option once for each occurrence, while its results hold all of
        // its values together. The count pairs them: with "--click 1,2 --scale 2 --click 3,4" the
        // second --click is occurrence 1 and fetches "3,4".
        std::map<const CLI::Option*, std::size_t> seen;
        for (const CLI::Option* option : app.parse_order()) {
            const auto row = rows.find(option);
            if (row == rows.end()) continue;  // the modules
            const std::size_t occurrence = seen[option]++;
            const std::string value = row->second->value ? option->results().at(occurrence) : std::string();
            row->second->read(reading, option->get_name(), value);
        }
        // Leftover arguments come after the modules CLI11 recognised. The first name becomes the
        // module and the others moreModules; with none, module stays empty for parseOptions to
        // judge.
        std::vector<std::string> all = modules;
        for (const std::string& extra : app.remaining()) all.push_back(extra);
        if (!all.empty()) {
            reading.options.module = all.front();
            reading.options.moreModules.assign(all.begin() + 1, all.end());
        }
        return reading;
    }
};

}  // namespace

std::string usageText() {
    // Built anew with nothing parsed: the help needs only the registered options, and app.help()
    // lays them out through UsageFormatter.
    const CommandLine line;
    return line.app.help();
}

void takeScenarioView(ViewOptions& options, const Scenario& scenario) {
    // --outside can only switch the view on, so a true value must come from the command line and
    // beats a scenario's "outside off".
    if (scenario.outside && !options.outside) options.outside = *scenario.outside;
    // Tests whether --scale was given, not its value, so --scale 1 beats a scenario's "scale 4".
    if (scenario.scale && !options.scaleGiven) options.scale = *scenario.scale;
}

ViewOptions parseOptions(const std::vector<std::string>& arguments) {
    CommandLine line;
    line.parse(arguments);
    Reading reading = line.read();
    ViewOptions& options = reading.options;
    const bool framesGiven = reading.framesGiven;
    const bool scaleGiven = reading.scaleGiven;
    const std::string& benchOption = reading.benchOption;
    // Commands such as --help need no module and skip the checks below, but every option value has
    // been read by now, so "--help --frames x" still throws. Of several commands, the last one
    // given wins.
    if (options.command != ViewOptions::Command::view) return options;
    if (options.module.empty()) throw UsageError("name a gauge module (gaugeview --help)");
    if (options.serve && options.build && options.noBuild)
        throw UsageError(
            "--build names the command the bench builds with; --no-build, that it builds nothing: "
            "give one");
    // The bench has rules of its own, so this returns before the checks for one module and for an
    // output.
    if (options.serve) return checkServeOptions(options, framesGiven, scaleGiven);
    if (!options.moreModules.empty())
        throw UsageError("one module at a time: \"" + options.moreModules[0] + "\" follows \"" +
                         options.module + "\" (--serve shows several)");
    // Names the last such option: "--port 0 --no-build" without --serve complains of --no-build.
    if (!benchOption.empty()) throw UsageError(benchOption + " belongs to --serve");
    if (options.scenario) {
        // The ending picks the kind of output and is matched by case, so "OUT.GIF" is refused.
        if (options.output.empty() || !(endsWith(options.output, ".gif") || endsWith(options.output, ".png")))
            throw UsageError(
                "with --scenario, -o names the animated GIF to write (OUT.gif), or the picture of its last "
                "frame (OUT.png)");
        if (framesGiven) throw UsageError("--frames is for single pictures; a scenario sets its own length");
        if (!options.clicks.empty())
            throw UsageError("--click is for single pictures; put clicks in the scenario");
    } else {
        // A single picture needs some result to show for the run: a file, the printed tree, or
        // both.
        if (options.output.empty() && !options.dump) throw UsageError("give -o OUT.png, --dump or both");
        if (options.fps) throw UsageError("--fps belongs to --scenario");
    }
    return options;
}

}  // namespace gaugeview
