// Scenarios: a plain-text timeline of settings, clicks and key frames that
// gaugeview plays to a gauge frame by frame.
//
//   # comment
//   fps 10                    frames per second, 1 to 50 (default 10)
//   end 3:30                  the length (default: the last time given), at
//                             most an hour: fps x 3600 frames after the first
//   outside on                the view it is seen in: on also shows what lies
//                             outside the background (default: as the command
//                             line or the bench has it)
//   scale 3                   each pixel enlarged 3 x 3, 1 to 16 (default: as
//                             the command line or the bench has it)
//   TIME ITEM...              TIME in seconds (12.5) or [h:]m:ss (1:30.5)
//
// Items of a timed line:
//   NAME=VALUE    a token by name or number; a number glides from the
//                 token's previous setting to this one, integers and texts
//                 step; before its first setting a token is left alone;
//                 a number may be nan, inf or -inf (any case), which step
//   NAME:=VALUE   the same, but the value jumps at this time
//   click=X,Y     a left click at gauge point X,Y
//   key=LABEL     a key frame, written as OUT-LABEL.png (letters, digits, - and _)
//   gauge=NAME    the rest of the line applies to that module or gauge only
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/panel/variable_store.h"
#include "token_names.h"

namespace gaugeview {

// A problem with a scenario line, as "FILE:LINE: what".
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value for a token, parsed by the kind the token carries.
struct TokenValue {
    TokenTarget target;
    double number = 0.0;
    std::int32_t integer = 0;
    std::string text;
};
// Parses "NAME=VALUE"; throws std::invalid_argument saying what is wrong.
TokenValue parseSetting(const std::string& setting);
TokenValue parseValue(const TokenTarget& target, const std::string& value);
void applyValue(const TokenValue& value, host::VariableStore& store);

inline constexpr std::size_t longestText = 16;
inline constexpr int largestScenarioScale = 16;

struct ScenarioSetting {
    double time = 0;
    TokenValue value;
    bool jump = false;
    std::string gauge;  // empty: every gauge
};

struct ScenarioClick {
    double time = 0;
    int x = 0;
    int y = 0;
    std::string gauge;
};

struct ScenarioKey {
    double time = 0;
    std::string label;
    std::string gauge;
};

struct Scenario {
    std::string source;
    std::string text;  // as read, for a process of its own to read again
    double fps = 10;
    std::optional<double> end;
    std::optional<bool> outside;
    std::optional<int> scale;
    std::vector<ScenarioSetting> settings;
    std::vector<ScenarioClick> clicks;
    std::vector<ScenarioKey> keys;
    // Each gauge= filter with its line, for checking against the modules loaded.
    std::vector<std::pair<std::string, int>> gaugeFilters;

    double length() const;
    int frameCount() const;  // frames at 0, 1/fps, ... up to the length
    double frameTime(int frame) const { return frame / fps; }
};

Scenario parseScenario(const std::string& text, const std::string& source);
// Reads files, pipes and devices alike, up to 1 MiB.
Scenario readScenarioFile(const std::string& path);

// The module's name as panels and scenario filters use it: the file name
// without folder and extension.
std::string moduleNameOf(const std::string& path);

// Whether a line's gauge filter names this module (file stem) or gauge.
bool filterMatches(const std::string& filter, const std::string& module, const std::string& gauge);
// Throws ScenarioError, with its line, for a gauge= filter that names none of
// the modules and gauges loaded (file stems and gauge names) nor one of this
// project's own, which a shared scenario such as the built-in flight names.
void checkGaugeFilters(const Scenario& scenario, const std::vector<std::string>& loaded);

// One gauge's view of a scenario: the token values at any moment.
class Timeline {
public:
    Timeline(const Scenario& scenario, const std::string& module, const std::string& gauge);
    // Writes every token that has been set by `time` into the store.
    void apply(double time, host::VariableStore& store);
    // The number a token holds at `time`, if the scenario sets it by then.
    std::optional<double> numberAt(std::int32_t token, double time) const;

private:
    struct Key {
        double time;
        TokenValue value;
        bool jump;
    };
    const Key* segmentStart(const std::vector<Key>& keys, double time) const;
    std::map<std::int32_t, std::vector<Key>> keys_;
    std::map<std::int32_t, std::string> textsWritten_;
};

// Seconds as the scenario writes them: 75, 75.5, 1:15, 1:02:03.
std::optional<double> parseTime(const std::string& text);
std::string formatTime(double seconds);

}  // namespace gaugeview
