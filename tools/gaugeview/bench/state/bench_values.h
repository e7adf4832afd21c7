// Values as the bench's page gives and shows them: numbers of any kind,
// not-a-number and the infinities included, whole numbers, texts and a
// text token that delivers no text; and the values written back as a line
// that a scenario plays again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/panel/variable_store.h"
#include "scenario.h"
#include "token_names.h"

namespace gaugeview {

struct BenchValue {
    TokenValue value;
    bool noText = false;  // a text token with a null address
};

// Reads a value the page typed for a target; throws std::invalid_argument
// saying what is wrong. Numbers take nan, inf and -inf as well.
BenchValue parseBenchValue(const TokenTarget& target, const std::string& text);
BenchValue noTextValue(const TokenTarget& target);
void applyBenchValue(const BenchValue& value, host::VariableStore& store);

// The shortest text that reads back as the same double: 355, 0.1, nan, -inf.
std::string formatNumber(double value);

// What a store holds for a token, as the page shows it.
struct ShownValue {
    std::string text;
    bool noText = false;
};
ShownValue shownValue(const host::VariableStore& store, std::int32_t token, ValueKind kind);

// One token of the scenario line: the name it goes by and the kind it carries.
struct LineToken {
    std::string name;
    std::int32_t token;
    ValueKind kind;
};
// "0 NAME=VALUE ..." with every token's value from the store, for --scenario
// to play again. A value that a scenario cannot give (no text, or a number
// the scenario reader refuses) is left out and named in a comment.
std::string scenarioLine(const std::vector<LineToken>& tokens, const host::VariableStore& store);

}  // namespace gaugeview
