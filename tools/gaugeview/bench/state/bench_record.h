// The bench's one truth: every value set and by what, each module's clicks
// since its load, the scenario and its frame, whether the flight plays, the
// scale, the outside view and the states kept. The pictures, the controls,
// the scenario line, Reset, Restart and a reload all derive from it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_values.h"
#include "host/drawing/canvas.h"
#include "scenario.h"

namespace gaugeview {

// A state kept by name to compare with: the scenario line that brings it
// back, and each module's picture as it was then.
struct KeptState {
    std::string name;
    std::string line;
    std::vector<std::optional<host::Canvas>> pictures;  // by module
};

struct BenchRecord {
    // A value, and what set it last.
    struct Value {
        enum class By { start, control, scenario };
        By by = By::control;
        // Empty for one that the scenario writes while it plays: it gives
        // it again at every frame from `frame` on.
        std::optional<BenchValue> value;
        int frame = -1;
    };
    // While the flight plays: the moment its frame `fromFrame` played.
    struct Playing {
        std::chrono::steady_clock::time_point since;
        int fromFrame;
    };

    std::map<std::int32_t, BenchValue> start;  // the command line's
    std::map<std::int32_t, Value> values;
    std::vector<std::int32_t> order;  // the tokens of `values`, as first set
    // By module: its clicks since its load that no scenario plays again.
    std::vector<std::vector<std::pair<int, int>>> clicks;
    std::optional<Scenario> scenario;
    int frame = -1;
    std::optional<Playing> playing;
    int scale = 3;
    bool outside = false;
    std::vector<KeptState> kept;

    // The values a module is started with, in the order first set.
    std::vector<BenchValue> startingValues() const;
    void set(std::int32_t token, Value value);
    // Back to the start value, or to none.
    void forget(std::int32_t token);
    // From the start values alone.
    void startAfresh();
    // A value a control or the command line set, which the scenario has
    // not written since: what the page marks "set here".
    bool setHere(std::int32_t token) const;
};

}  // namespace gaugeview
