// The bearing pointers of the three radio sources, each in its own style:
// the first VOR's white single line with open triangles, the second VOR's
// white double line, the ADF's green double line with a chevron head and a
// notched tail. Arc mode shows a pointer as two short marks on the arc (a
// head and a tail); rose mode as one picture with the head at the top and
// the tail at the bottom.
#pragma once

#include "paint_canvas.h"

namespace navigation_display {

enum class PointerStyle { vor1, vor2, adf };

// The marks' first row lies on the compass arc, their last row towards the
// arc centre.
inline constexpr int arcMarkLength = 33;
paint::Canvas paintArcHead(PointerStyle style);
paint::Canvas paintArcTail(PointerStyle style);

// Head on the first rosePointerEndLength rows, tail on the last ones,
// nothing between.
inline constexpr int rosePointerLength = 125;
inline constexpr int rosePointerEndLength = 34;
paint::Canvas paintRosePointer(PointerStyle style);

}  // namespace navigation_display
