// The yellow aircraft symbol, seen from above, nose up: a fuselage two
// columns wide, wings across the full width and a tailplane.
#pragma once

#include "paint_canvas.h"

namespace navigation_display {

inline constexpr int aircraftSymbolSize = 20;
// The fuselage's left column; it covers this column and the next.
inline constexpr int fuselageColumn = 9;

void drawAircraftSymbol(paint::Canvas& canvas, int left, int top);
paint::Canvas paintAircraftSymbol();

}  // namespace navigation_display
