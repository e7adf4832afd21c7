// What changed between two states of the bench as the page sees them, so
// that a change can be answered with only that: a list of
// {"at": [key or index, ...], "value": ...}, each putting a value in place
// at a path into the earlier state. Rows (an element, a control, a mouse
// area) come whole; a module's fields are compared one by one. A path of
// [] replaces the whole state.
#pragma once

#include <nlohmann/json.hpp>

namespace gaugeview {

nlohmann::json stateChanges(const nlohmann::json& before, const nlohmann::json& after);

}  // namespace gaugeview
