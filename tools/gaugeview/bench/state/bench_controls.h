// The bench's controls: one for every simulator value that the loaded
// modules read, named and explained as --tokens names them, with the slider
// range that the gauge's token table gives it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/panel/panel.h"
#include "host/panel/tokens_read.h"
#include "token_names.h"

namespace gaugeview {

using host::tokensInTree;
using host::tokensRegistered;

struct Control {
    std::int32_t token = 0;
    ValueKind kind = ValueKind::number;
    std::string name;     // the name in the token's own unit, or the token number
    std::string meaning;  // with the unit, as --tokens gives it
    std::vector<std::string> otherNames;
    std::optional<SliderRange> slider;  // numbers only
    std::vector<std::string> readers;   // the modules that read it
};

struct TokenReader {
    std::string module;
    std::set<std::int32_t> tokens;
};

// The controls for every token that a reader reads: named tokens in the
// order of the name table, the others by number.
std::vector<Control> controlsFor(const std::vector<TokenReader>& readers);

// The target a control sets, for a token number.
TokenTarget targetOf(std::int32_t token);

}  // namespace gaugeview
