// A row of a gauge's token table: the name gaugeview, scenarios and the
// bench give a simulator value that the gauge reads, its token and kind,
// what it means in the unit the gauge takes it in, and the bench's slider
// for it. Each gauge keeps its table beside its code, in
// gauges/<gauge>/<gauge>_tokens.cpp; the tools gather the tables of every
// gauge the build lists.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace gaugeview {

enum class ValueKind { number, integer, text };

struct SliderRange {
    double least;
    double most;
    double step;     // the slider's resolution
    double keyStep;  // what an arrow key adds in the number field (Shift: ten times)
};

struct TokenName {
    const char* name;
    std::int32_t token;
    ValueKind kind;
    const char* meaning;  // with the unit the gauge expects
    // A value given under this name is multiplied by this to get the token's
    // own unit (1 for names in the token's unit).
    double toTokenUnit = 1.0;
    // For a converted name, the factor by which the gauge turns the token's
    // value back into the named unit before it truncates; 0 for none. A
    // whole number then reads back as exactly that number.
    double readBack = 0.0;
    // The span a gauge shows and a little beyond, in the name's unit; none
    // for the bench's default.
    std::optional<SliderRange> slider = std::nullopt;
};

using TokenTable = std::span<const TokenName>;

}  // namespace gaugeview
