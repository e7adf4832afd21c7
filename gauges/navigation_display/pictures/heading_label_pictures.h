// The 36 heading labels of arc mode: a number in tens of degrees above a
// tick that points at the compass arc below it.
#pragma once

#include "paint_canvas.h"

namespace navigation_display {

inline constexpr int headingLabelWidth = 9;
inline constexpr int headingLabelHeight = 13;
inline constexpr int headingLabelCount = 36;
// The tick: one column, from just below the number down to the picture's
// bottom edge, which the label's pivot holds just outside the compass arc.
inline constexpr int tickColumn = 4;
inline constexpr int tickTop = 8;
// The number is drawn in the rows above the tick, centred on the tick.
inline constexpr int numberRows = 7;

// `tens` is 0 to 35: the label of 10 x tens degrees.
paint::Canvas paintHeadingLabel(int tens);

}  // namespace navigation_display
