// The system display's registered variables and the state its callbacks share.
#pragma once

#include <cstdint>

#include "frame/records.h"

namespace system_display {

// Registered variables, bound at initialize and refreshed at the end of
// every update in this order.
extern gauge::ModuleVariable groundElevation;  // token 2, 1/256 m
extern gauge::ModuleVariable altitude;         // token 73, m
extern gauge::ModuleVariable doorValueA;       // token 136, compared with 0
extern gauge::ModuleVariable doorValueB;       // token 171, compared with 0

// How the wheel page was last entered: 0 not by rows that allow the
// spoiler arrows (or not yet), 1 at low height with the gear up, 2 with the
// gear in transit out of the up position.
extern std::int32_t pageState;

// Set by the engine page element, which the tree does not reach: stays 0.
extern std::int32_t enginePageFlag;

}  // namespace system_display
