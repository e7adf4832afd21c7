// Scenarios: a plain-text timeline of settings, clicks and key frames that
// gaugeview plays to a gauge frame by frame.
//
//   # comment
//   fps 10                    frames per second, 1 to 50 (default 10)
//   end 3:30                  the length (default: the last time given), at
//                             most an hour: fps x 3600 frames after the first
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

#include <bit>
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
// Into a store, or anything else that takes setDouble, setInteger and setText.
template <typename Store>
void applyValue(const TokenValue& value, Store& store) {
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

inline constexpr std::size_t longestText = 16;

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
    // Writes every token that has been set by `time` into the store, or
    // into anything else that takes setDouble, setInteger and setText;
    // with `onlyChanges` only the values that differ from those it wrote
    // last, for a store that nothing else writes.
    template <typename Store>
    void apply(double time, Store& store, bool onlyChanges = false);
    // The number a token holds at `time`, if the scenario sets it by then.
    std::optional<double> numberAt(std::int32_t token, double time) const;

private:
    struct Key {
        double time;
        TokenValue value;
        bool jump;
    };
    struct Track {
        std::vector<Key> keys;
        // What the last apply wrote.
        bool written = false;
        ValueKind kind = ValueKind::number;
        std::uint64_t numberBits = 0;  // by its bits: not-a-number equals itself
        std::int32_t integer = 0;
        std::string text;
    };
    const Key* segmentStart(const std::vector<Key>& keys, double time) const;
    static double numberIn(const std::vector<Key>& keys, const Key& start, double time);
    std::map<std::int32_t, Track> tracks_;
};

template <typename Store>
void Timeline::apply(double time, Store& store, bool onlyChanges) {
    for (auto& [token, track] : tracks_) {
        const Key* start = segmentStart(track.keys, time);
        if (start == nullptr) continue;
        const ValueKind kind = start->value.target.kind;
        const bool known = track.written && track.kind == kind;
        switch (kind) {
            case ValueKind::number: {
                const double number = numberIn(track.keys, *start, time);
                const auto bits = std::bit_cast<std::uint64_t>(number);
                if (onlyChanges && known && bits == track.numberBits) break;
                store.setDouble(token, number);
                track.numberBits = bits;
                break;
            }
            case ValueKind::integer:
                if (onlyChanges && known && start->value.integer == track.integer) break;
                store.setInteger(token, start->value.integer);
                track.integer = start->value.integer;
                break;
            case ValueKind::text:
                // The store keeps every text it is given: hand it only changes.
                if (known && track.text == start->value.text) break;
                store.setText(token, start->value.text);
                track.text = start->value.text;
                break;
        }
        track.written = true;
        track.kind = kind;
    }
}

// Seconds as the scenario writes them: 75, 75.5, 1:15, 1:02:03.
std::optional<double> parseTime(const std::string& text);
std::string formatTime(double seconds);

}  // namespace gaugeview
