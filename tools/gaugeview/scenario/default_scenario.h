// The built-in scenario: a whole flight, from the gate through taxi,
// take-off, climb, cruise, descent, approach and landing back to a gate.
#pragma once

namespace gaugeview {

const char* defaultScenarioText();

}  // namespace gaugeview
