// The small green arrow under the wind readouts, pointing up as drawn; the
// needle turns it to where the wind blows.
#pragma once

#include "paint_canvas.h"

namespace navigation_display {

inline constexpr int windArrowWidth = 5;
inline constexpr int windArrowHeight = 12;
inline constexpr int windArrowHeadRows = 3;

paint::Canvas paintWindArrow();

}  // namespace navigation_display
