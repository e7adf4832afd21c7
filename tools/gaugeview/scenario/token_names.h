// Readable names for the simulator variables that the gauges read, with
// the units each gauge takes them in: each gauge's own table
// (token_table.h), gathered, and the rules for giving a value by name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "token_table.h"

namespace gaugeview {

// Every gauge's names, gathered from the tables beside the gauges in the
// order the build lists the gauges.
std::span<const TokenName> tokenNames();
const TokenName* findTokenName(const std::string& name);

// The kind of value a token carries, as our host writes it.
ValueKind kindOfToken(std::int32_t token);

// A setting's target: a token number or a name, and the factor to its unit.
struct TokenTarget {
    std::int32_t token = 0;
    ValueKind kind = ValueKind::number;
    const TokenName* name = nullptr;  // null for a number
};
// How messages name a target: "heading (token 81)", by the name it was
// given under or else the token's own, and "token 999" for one unnamed.
std::string subjectOf(const TokenTarget& target);

// Null when the text is neither a known name nor a token number; `problem`
// then says why.
std::optional<TokenTarget> resolveToken(const std::string& text, std::string& problem);

// A number given under a target's name, in the token's own unit.
double toTokenUnit(const TokenTarget& target, double value);

// The table for --tokens and --help.
std::string tokenTable();

}  // namespace gaugeview
