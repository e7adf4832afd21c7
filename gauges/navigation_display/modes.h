// The mouse toggles, the elements that only mark the mode, and the last
// step of the update routine.
#pragma once

#include <cstdint>

#include "frame/records.h"

namespace navigation_display {

std::int32_t GAUGE_CALL modeToggle(std::uint32_t, std::uint32_t);
std::int32_t GAUGE_CALL rightSelectorToggle(std::uint32_t, std::uint32_t);
std::int32_t GAUGE_CALL leftSelectorToggle(std::uint32_t, std::uint32_t);

double GAUGE_CALL arcOverlayIndex(gauge::ModuleVariable*);
double GAUGE_CALL roseModeIndex(gauge::ModuleVariable*);

// Hides the first VOR's arc marks while its flag is zero, whatever their
// own callbacks decided in this update.
void visibilityStep();

}  // namespace navigation_display
