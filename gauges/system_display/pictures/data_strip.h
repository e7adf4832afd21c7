// The strip of fixed data across the bottom of every page: air temperatures,
// zero-fuel weight and centre of gravity, gross weight and centre of gravity.
#pragma once

#include "paint_canvas.h"

namespace system_display {

// The strip takes the rows from here to the bottom of the screen.
inline constexpr int dataStripTop = 166;

void drawDataStrip(paint::Canvas& page);

}  // namespace system_display
