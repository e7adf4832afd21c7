/*
 * Turns scenario text into timed settings, clicks and key frames, and works out what each token
 * holds at a given moment. The reader goes line by line and refuses a time that goes back, so the
 * lists it fills stay sorted, which the binary search in Timeline relies on. A Timeline copies out
 * the settings whose filter fits one gauge and writes their values for a moment into the store.
 * The value parsers throw std::invalid_argument, and the reader turns that into a ScenarioError
 * with the line. Gauge filters are only recorded while reading; checkGaugeFilters tests them
 * against the loaded names in a separate step.
 */
#include "scenario.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <span>
#include <sstream>

#include "gauge_tables.h"

namespace gaugeview {
namespace {

// The message in readFps spells this bound out as text, so the two must change together.
constexpr double highestFps = 50;
// A run makes at most an hour of flight: at 50 fps that is 180001 frames.
constexpr double longestRun = 3600;
// Read past this, a scenario file is no scenario (and may be a device that never ends).
constexpr std::size_t largestScenarioFile = 1 << 20;
// The size limit is tested after each chunk, so a read goes past it by at most this much.
constexpr std::size_t readChunk = 64 << 10;

// The whole text as a finite number, or nothing.
std::optional<double> parseNumber(const std::string& text) {
    // strtod skips leading blanks by itself, so they are refused here to hold to "the whole text".
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success; a stale ERANGE could
    // refuse a good zero.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // strtod also reports a subnormal result as out of range: only a number
    // too large, or too small to be anything but zero, is refused, as the bench does.
    const bool outOfRange = errno == ERANGE && (value == 0 || !std::isfinite(value));
    // The end pointer catches trailing characters: "12abc" stops at the a. strtod also accepts
    // words such as "infinity", which the finite test turns away.
    if (end != text.c_str() + text.size() || outOfRange || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A token's number: finite, or one of the words for the values a gauge may
// be tried with, "nan", "inf" and "-inf" ("+inf" too), in any case.
std::optional<double> parseTokenNumber(const std::string& text) {
    // Only the comparison uses the lower-case copy. Spellings not listed below, such as
    // "infinity", go on to parseNumber and are refused there.
    std::string word;
    for (const char c : text) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (word == "inf" || word == "+inf") return std::numeric_limits<double>::infinity();
    if (word == "-inf") return -std::numeric_limits<double>::infinity();
    return parseNumber(text);
}

// A whole number in the 32-bit range, or nothing. Base 0 lets the prefix choose the base, so
// "0x1F" gives 31 and "010" gives 8.
std::optional<std::int32_t> parseInteger(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    // long long has at least 64 bits, so 3000000000 arrives intact and fails the range test
    // instead of wrapping into a 32-bit value. ERANGE covers what does not fit even here.
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (end != text.c_str() + text.size() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Words split at blanks; double quotes keep blanks inside a word and are dropped.
std::vector<std::string> wordsOf(const std::string& line, std::string& problem) {
    // A quote may open in the middle of a word: NAME="a b" becomes the one word NAME=a b. The
    // words are returned even when a quote stays open, so the caller must look at `problem` first,
    // and must pass it in empty because success leaves it untouched.
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Set even when nothing stands between the quotes, so "" yields an empty word rather
            // than none.
            inWord = true;
        } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            // A run of several blanks adds no empty words, since inWord is false after the first.
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) problem = "a quote is not closed";
    if (inWord) words.push_back(word);
    return words;
}

// Cuts at the first # outside quotes. Quotes toggle here just as in wordsOf, so both agree on what
// is quoted; an open quote hides a later # and wordsOf then reports the quote.
std::string withoutComment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

// The label becomes part of a picture's file name, so separators, dots and blanks are kept out.
// The cast matters because isalnum is undefined for a negative char.
bool validLabel(const std::string& label) {
    return !label.empty() && label.size() <= 64 && std::all_of(label.begin(), label.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// Equal but for case. With both end iterators given, texts of different length compare unequal, so
// a mere prefix does not match.
bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::optional<double> parseTime(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, ':');) parts.push_back(part);
    // getline yields no empty part after a final colon, so "1:" would otherwise pass as 1 second.
    // text.back() is reached only when there are parts, hence never on an empty text.
    if (parts.empty() || parts.size() > 3 || text.back() == ':') return std::nullopt;
    double seconds = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // Signs are refused by character because the number parsers accept them: "-0" would get
        // past the test for negative values. An empty field, as in "1::30", ends here too.
        if (parts[i].empty() || parts[i][0] == '-' || parts[i][0] == '+') return std::nullopt;
        std::optional<double> value = parseNumber(parts[i]);
        // Only the last field may carry a fraction: 1:30.5 is a time, 1.5:00 is not.
        if (!last) {
            const auto whole = parseInteger(parts[i]);
            value = whole ? std::optional<double>(*whole) : std::nullopt;
        }
        if (!value || *value < 0) return std::nullopt;
        // The first field has no such bound, so 75 and 90:00 are both times.
        if (i > 0 && *value >= 60) return std::nullopt;  // minutes and seconds below 60 after the first field
        // Each further field moves the sum up by 60: 1:02:03 goes 1, then 62, then 3723 seconds.
        seconds = seconds * 60 + *value;
    }
    return seconds;
}

std::string formatTime(double seconds) {
    // Rounded to the tenth first, so that 59.97 s reads 1:00.0 rather than 0:60.0.
    const long long tenths = std::isfinite(seconds) && seconds > 0 ? std::llround(seconds * 10) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", tenths / 600, tenths % 600 / 10, tenths % 10);
    return text;
}

TokenValue parseValue(const TokenTarget& target, const std::string& value) {
    TokenValue result{target, 0.0, 0, {}};
    const std::string subject = subjectOf(target);
    switch (target.kind) {
        case ValueKind::number: {
            const auto number = parseTokenNumber(value);
            if (!number) throw std::invalid_argument(subject + ": \"" + value + "\" is not a number");
            // Stored after toTokenUnit, so a Timeline glides between converted values, not between
            // the numbers as typed.
            result.number = toTokenUnit(target, *number);
            break;
        }
        case ValueKind::integer: {
            const auto integer = parseInteger(value);
            if (!integer)
                throw std::invalid_argument(subject + " takes a 32-bit whole number, not \"" + value + "\"");
            result.integer = *integer;
            // Kept as a number as well, because numberAt returns this field whatever the token's
            // kind.
            result.number = *integer;
            break;
        }
        case ValueKind::text:
            // The gauges copy these texts into buffers a few characters long.
            if (value.size() > longestText)
                throw std::invalid_argument(subject + ": a text of at most " + std::to_string(longestText) +
                                            " characters");
            result.text = value;
            break;
    }
    return result;
}

// Splits at the first =, so the value may hold further ones. An empty value is passed on: number
// and integer tokens refuse it, while a text token takes it as an empty text.
TokenValue parseSetting(const std::string& setting) {
    const auto equals = setting.find('=');
    if (equals == std::string::npos || equals == 0)
        throw std::invalid_argument("\"" + setting + "\" is no TOKEN=VALUE setting");
    std::string problem;
    const auto target = resolveToken(setting.substr(0, equals), problem);
    if (!target) throw std::invalid_argument(problem);
    return parseValue(*target, setting.substr(equals + 1));
}

void applyValue(const TokenValue& value, host::VariableStore& store) {
    // The target's kind decides which field holds the value and which setter takes it; the three
    // must stay matched, as Timeline::apply matches them too.
    switch (value.target.kind) {
        case ValueKind::number:
            store.setDouble(value.target.token, value.number);
            break;
        case ValueKind::integer:
            store.setInteger(value.target.token, value.integer);
            break;
        case ValueKind::text:
            store.setText(value.target.token, value.text);
            break;
    }
}

namespace {

// One reading of a scenario's text: the scenario so far, and where the
// reading stands, for the messages that name a line.
class ScenarioReader {
public:
    ScenarioReader(const std::string& text, const std::string& source) {
        scenario_.source = source;
        scenario_.text = text;
    }

    // Good for one call only: the scenario is moved out at the end, and line number and last time
    // are not reset.
    Scenario read() {
        std::stringstream stream(scenario_.text);
        for (std::string line; std::getline(stream, line);) {
            ++lineNumber_;
            readLine(line);
        }
        // Tested after the last line because `end` may stand anywhere, also before the timed lines
        // it has to cover. An end equal to the last time is accepted.
        if (scenario_.end && *scenario_.end < lastTime_)
            throw ScenarioError(scenario_.source + ": end " + formatTime(*scenario_.end) +
                                " comes before the last time " + formatTime(lastTime_));
        return std::move(scenario_);
    }

private:
    // A line that sets something for the whole run: a name and one value.
    using Directive = void (ScenarioReader::*)(const std::string& value);
    struct NamedDirective {
        const char* name;
        Directive read;
    };

    // An item of a timed line that is no token's setting: NAME=VALUE.
    using Item = void (ScenarioReader::*)(double time, const std::string& value);
    struct NamedItem {
        const char* name;
        Item read;
    };

    [[noreturn]] void fail(const std::string& what) const {
        throw ScenarioError(scenario_.source + ":" + std::to_string(lineNumber_) + ": " + what);
    }

    // At the default 10 fps the limit reads "36001 frames at 10 fps", the extra one being the
    // frame at time 0. The rate is the one in force at this line; its line is named only if an fps
    // line has been read.
    [[noreturn]] void failTooLong(const std::string& what) const {
        char limit[96];
        std::snprintf(limit, sizeof limit, "%.0f frames at %g fps", scenario_.fps * longestRun + 1,
                      scenario_.fps);
        fail(what + " makes the run longer than an hour of flight, the most a scenario may last (" + limit +
             (fpsLine_ != 0 ? " of line " + std::to_string(fpsLine_) : std::string()) + ")");
    }

    // "fps, end, outside or scale": what a line may start with besides a time.
    static std::string directiveNames() {
        std::string names;
        const std::size_t count = directives().size();
        for (std::size_t i = 0; i < count; ++i)
            names += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(directives()[i].name);
        return names;
    }

    void readLine(const std::string& line) {
        // Refused here and named, as no message can hold it: it would end the message where it stands.
        const std::string content = withoutComment(line);
        // The comment is already cut off, so a NUL inside one does not matter. Columns count bytes
        // from 1.
        if (const auto nul = content.find('\0'); nul != std::string::npos)
            fail("a NUL byte at column " + std::to_string(nul + 1) + ", which a scenario line cannot hold");
        std::string problem;
        // Quotes are gone from the words, so a quoted name is matched below like a plain one.
        const auto words = wordsOf(content, problem);
        if (!problem.empty()) fail(problem);
        if (words.empty()) return;
        for (const NamedDirective& directive : directives())
            if (words[0] == directive.name) {
                if (words.size() != 2) fail(words[0] + " takes one value");
                (this->*directive.read)(words[1]);
                return;
            }
        // Whatever is no directive counts as a time, so a misspelt directive fails in
        // readLineTime, whose message lists the names allowed.
        readTimedLine(words);
    }

    void readFps(const std::string& value) {
        const auto fps = parseNumber(value);
        // The lower bound also keeps frameTime from dividing by zero. A later fps line replaces an
        // earlier one.
        if (!fps || *fps < 1 || *fps > highestFps) fail("fps must be a number from 1 to 50");
        scenario_.fps = *fps;
        fpsLine_ = lineNumber_;
    }

    void readEnd(const std::string& value) {
        const auto end = parseTime(value);
        if (!end) fail("\"" + value + "\" is no time (seconds or m:ss)");
        // The limit is on seconds alone, so it holds whichever fps line comes later. An end of 0
        // is allowed and leaves a single frame.
        if (*end > longestRun) failTooLong("end " + value);
        scenario_.end = *end;
    }

    void readOutside(const std::string& value) {
        if (value != "on" && value != "off") fail("outside takes on or off, not \"" + value + "\"");
        scenario_.outside = value == "on";
    }

    void readScale(const std::string& value) {
        const auto scale = parseInteger(value);
        if (!scale || *scale < 1 || *scale > largestScenarioScale)
            fail("scale takes a whole number from 1 to " + std::to_string(largestScenarioScale) + ", not \"" +
                 value + "\"");
        scenario_.scale = *scale;
    }

    // TIME ITEM...: the items in their order, each gauge= naming the gauge
    // of the items after it.
    void readTimedLine(const std::vector<std::string>& words) {
        const double time = readLineTime(words[0]);
        if (words.size() == 1) fail("a time without anything to do");
        // A gauge= holds to the end of its own line. In "5 A=1 gauge=X B=2" the setting of A goes
        // to every gauge and B to X only; the next line starts unfiltered again.
        gauge_.clear();
        for (std::size_t i = 1; i < words.size(); ++i) readItem(time, words[i]);
    }

    double readLineTime(const std::string& word) {
        const auto time = parseTime(word);
        if (!time) fail("\"" + word + "\" is neither a time (seconds or m:ss) nor " + directiveNames());
        if (*time > longestRun) failTooLong("time " + word);
        // Equal times are allowed, and text order then decides. Going back is not: the settings
        // are appended as read, and segmentStart needs them ascending.
        if (*time < lastTime_) fail("time " + word + " comes before the time of an earlier line");
        lastTime_ = *time;
        return *time;
    }

    // NAME=VALUE, or TOKEN:=VALUE for a value that jumps rather than glides.
    void readItem(double time, const std::string& word) {
        const auto equals = word.find('=');
        if (equals == std::string::npos || equals == 0) fail("\"" + word + "\" is no NAME=VALUE item");
        // equals is at least 1 here, so a character stands before it. In "ALT:=5" it is the colon,
        // and the name is cut to "ALT".
        const bool jump = word[equals - 1] == ':';
        const std::string name = word.substr(0, jump ? equals - 1 : equals);
        const std::string value = word.substr(equals + 1);
        // Item names are looked up before tokens, so they win over a token of the same name. With
        // := only the token lookup is tried.
        if (!jump)
            for (const NamedItem& item : items())
                if (name == item.name) return (this->*item.read)(time, value);
        readSetting(time, name, value, jump);
    }

    void readGauge(double, const std::string& value) {
        if (value.empty()) fail("gauge= needs a module or gauge name");
        gauge_ = value;
        // Recorded with its line even if no item follows, so that checkGaugeFilters can point at
        // the place.
        scenario_.gaugeFilters.emplace_back(value, lineNumber_);
    }

    void readClick(double time, const std::string& value) {
        const auto comma = value.find(',');
        const auto x = parseInteger(value.substr(0, comma));
        // Without a comma the x part is the whole text and y stays empty, which fails below. In
        // "10,20,30" the y part is "20,30", refused as no integer.
        const auto y = comma == std::string::npos ? std::nullopt : parseInteger(value.substr(comma + 1));
        if (!x || !y) fail("click= needs a gauge point X,Y in whole pixels, not \"" + value + "\"");
        scenario_.clicks.push_back({time, *x, *y, gauge_});
    }

    void readKey(double time, const std::string& value) {
        if (!validLabel(value)) fail("key= needs a label of letters, digits, - and _, not \"" + value + "\"");
        // Two key frames of one label for one gauge would write one file twice.
        const auto same = keyLines_.find(value);
        // An empty gauge stands for all of them, so it clashes with any earlier use of the label.
        // The same label may stand once under gauge=A and once under gauge=B, but a third,
        // unfiltered one is refused.
        if (same != keyLines_.end())
            for (const auto& [otherGauge, otherLine] : same->second)
                if (otherGauge.empty() || gauge_.empty() || otherGauge == gauge_)
                    fail("key=" + value + " is used already on line " + std::to_string(otherLine) +
                         " (a key frame's label names its picture)");
        keyLines_[value].emplace_back(gauge_, lineNumber_);
        scenario_.keys.push_back({time, value, gauge_});
    }

    void readSetting(double time, const std::string& name, const std::string& value, bool jump) {
        std::string unknown;
        const auto target = resolveToken(name, unknown);
        if (!target) fail(unknown);
        // parseValue knows nothing of lines; its message is passed on with source and line in
        // front. ScenarioError is no std::invalid_argument, so the two kinds stay apart.
        try {
            scenario_.settings.push_back({time, parseValue(*target, value), jump, gauge_});
        } catch (const std::invalid_argument& error) {
            fail(error.what());
        }
    }

    // What a line may begin with besides a time, in the order messages name them.
    static std::span<const NamedDirective> directives() {
        // Static, because the returned span only points at the table. An entry here is both
        // accepted by readLine and named by directiveNames.
        static constexpr NamedDirective table[] = {
            {"fps", &ScenarioReader::readFps},
            {"end", &ScenarioReader::readEnd},
            {"outside", &ScenarioReader::readOutside},
            {"scale", &ScenarioReader::readScale},
        };
        return table;
    }

    static std::span<const NamedItem> items() {
        static constexpr NamedItem table[] = {
            {"gauge", &ScenarioReader::readGauge},
            {"click", &ScenarioReader::readClick},
            {"key", &ScenarioReader::readKey},
        };
        return table;
    }

    Scenario scenario_;
    // Raised before each line is read, so the first line is 1.
    int lineNumber_ = 0;
    // 0 while no fps line has been read and the default rate holds.
    int fpsLine_ = 0;
    // Time of the latest timed line; it starts at 0, so an `end` without timed lines passes the
    // check in read.
    double lastTime_ = 0;
    // The gauge= in force on the line being read.
    std::string gauge_;
    std::map<std::string, std::vector<std::pair<std::string, int>>> keyLines_;  // label -> (gauge, line)
};

}  // namespace

// Without an end, the latest of the three lists counts. A line holding only gauge= adds to none of
// them and does not lengthen the run; an empty scenario has length 0.
double Scenario::length() const {
    if (end) return *end;
    double last = 0;
    for (const auto& s : settings) last = std::max(last, s.time);
    for (const auto& c : clicks) last = std::max(last, c.time);
    for (const auto& k : keys) last = std::max(last, k.time);
    return last;
}

// Both ends count: 2.5 s at 10 fps makes 26 frames, 0 to 25. The small addition makes up for
// rounding: 0.58 * 50 comes out just under 29, and floor alone would drop the last frame.
int Scenario::frameCount() const { return static_cast<int>(std::floor(length() * fps + 1e-9)) + 1; }

Scenario parseScenario(const std::string& text, const std::string& source) {
    return ScenarioReader(text, source).read();
}

// Read in chunks, so that a pipe or a device works up to the size limit and
// one that never ends stops just past it.
Scenario readScenarioFile(const std::string& path) {
    // Binary keeps the bytes as they are, so the size limit counts file bytes. A carriage return
    // before the line end is then a blank to wordsOf.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ScenarioError(path + ": cannot read the scenario file");
    std::string text;
    std::vector<char> chunk(readChunk);
    // A short last chunk makes read fail although bytes arrived, so gcount decides whether to go
    // on. The next read on the failed stream delivers nothing and ends the loop.
    while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || file.gcount() > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(file.gcount()));
        if (text.size() > largestScenarioFile) {
            // Newlines in the first 1 MiB only, which gives the line on which the limit is
            // crossed.
            const auto line = std::count(text.begin(), text.begin() + largestScenarioFile, '\n') + 1;
            throw ScenarioError(
                path + ":" + std::to_string(line) +
                ": the scenario file runs past 1 MiB (1048576 bytes) on this line, the most a "
                "scenario may have");
        }
    }
    // Reaching the end sets only the eof and fail bits; bad means the reading itself broke off,
    // and a part of a scenario must not be played.
    if (file.bad()) throw ScenarioError(path + ": cannot read the scenario file");
    return parseScenario(text, path);
}

// Only the last extension goes: "panel/a.b.dll" gives "a.b".
std::string moduleNameOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

bool filterMatches(const std::string& filter, const std::string& module, const std::string& gauge) {
    return filter.empty() || sameName(filter, module) || sameName(filter, gauge);
}

void checkGaugeFilters(const Scenario& scenario, const std::vector<std::string>& loaded) {
    // The modules and gauges of this project, which shared scenarios name.
    const std::span<const char* const> own = ownGaugeNames();
    for (const auto& entry : scenario.gaugeFilters) {
        const std::string& filter = entry.first;  // a plain name, which a lambda can take
        const int line = entry.second;
        const auto named = [&](const std::string& name) { return sameName(filter, name); };
        // A filter for one of the project's own gauges passes even when that gauge is not loaded;
        // its items then simply match nothing here.
        if (std::any_of(loaded.begin(), loaded.end(), named) || std::any_of(own.begin(), own.end(), named))
            continue;
        // Several gauges may share a module name, so repeats and empty names are left out of the
        // message, in the order loaded.
        std::vector<std::string> distinct;
        for (const std::string& name : loaded)
            if (!name.empty() && std::find(distinct.begin(), distinct.end(), name) == distinct.end())
                distinct.push_back(name);
        std::string names;
        for (const std::string& name : distinct) names += (names.empty() ? "" : ", ") + name;
        throw ScenarioError(
            scenario.source + ":" + std::to_string(line) + ": gauge=" + filter +
            " names no module or gauge loaded here (loaded: " + (names.empty() ? "none" : names) + ")");
    }
}

// Keys are appended in scenario order and not sorted here, so a scenario built by hand must have
// its settings in ascending time. Values are copied, and the scenario need not outlive the
// timeline.
Timeline::Timeline(const Scenario& scenario, const std::string& module, const std::string& gauge) {
    for (const ScenarioSetting& setting : scenario.settings)
        if (filterMatches(setting.gauge, module, gauge))
            keys_[setting.value.target.token].push_back({setting.time, setting.value, setting.jump});
}

// The last key at or before `time`: the start of the segment that holds it.
const Timeline::Key* Timeline::segmentStart(const std::vector<Key>& keys, double time) const {
    // upper_bound finds the first key after the time, so among equal times the last one written
    // wins: with keys at 2, 5 and 5, time 5 gives the second 5. Before the first key there is no
    // segment.
    const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](double t, const Key& key) { return t < key.time; });
    return after == keys.begin() ? nullptr : &*(after - 1);
}

std::optional<double> Timeline::numberAt(std::int32_t token, double time) const {
    const auto found = keys_.find(token);
    if (found == keys_.end()) return std::nullopt;
    const std::vector<Key>& keys = found->second;
    const Key* start = segmentStart(keys, time);
    if (start == nullptr) return std::nullopt;
    const Key* next = start + 1;
    // Nothing glides to or from NaN or an infinity: such a value steps.
    if (next == keys.data() + keys.size() || next->jump || start->value.target.kind != ValueKind::number ||
        next->value.target.kind != ValueKind::number || next->time <= start->time ||
        !std::isfinite(start->value.number) || !std::isfinite(next->value.number))
        return start->value.number;
    // With 100 at 10 s and 200 at 20 s, time 12.5 gives a share of 0.25 and the value 125.
    const double share = (time - start->time) / (next->time - start->time);
    return start->value.number + (next->value.number - start->value.number) * share;
}

void Timeline::apply(double time, host::VariableStore& store) {
    for (const auto& [token, keys] : keys_) {
        const Key* start = segmentStart(keys, time);
        // Nothing is written before a token's first setting, so the store keeps what it had.
        if (start == nullptr) continue;
        switch (start->value.target.kind) {
            case ValueKind::number:
                // numberAt finds the same segment start, so it has a value here.
                store.setDouble(token, *numberAt(token, time));
                break;
            case ValueKind::integer:
                store.setInteger(token, start->value.integer);
                break;
            case ValueKind::text: {
                // The store keeps every text it is given: hand it only changes.
                auto written = textsWritten_.find(token);
                // This remembers what the timeline wrote, not what the store holds. A text changed
                // there by someone else stays until the scenario's text changes, and a timeline
                // applied to a second store would skip texts it gave the first.
                if (written != textsWritten_.end() && written->second == start->value.text) break;
                store.setText(token, start->value.text);
                textsWritten_[token] = start->value.text;
                break;
            }
        }
    }
}

}  // namespace gaugeview
