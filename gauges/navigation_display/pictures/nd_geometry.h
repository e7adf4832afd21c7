// Where the pictures of the navigation display meet on the screen, in gauge
// pixels (x to the right, y down, integer values at pixel centres).
#pragma once

#include "shapes.h"

namespace navigation_display {

inline constexpr int screenWidth = 189;
inline constexpr int screenHeight = 181;
inline constexpr int screenCornerRadius = 6;

// Arc mode: the compass arc and the range arcs turn about a point low on
// the screen, the aircraft's position.
inline constexpr paint::Point arcCentre{94, 175};
inline constexpr double compassArcRadius = 130;
// A quarter, a half and three quarters of the compass arc, in whole pixels
// so that no pixel centre lies exactly on the edge of an arc.
inline constexpr double rangeArcRadii[] = {33, 65, 98};
// The arcs are drawn this far either side of straight up; the corner masks
// cut the outer two where the screen shows no more of them.
inline constexpr double arcHalfSector = 50;

// The arc overlay covers the screen from this row down.
inline constexpr int arcOverlayTop = 45;

// The corner masks, left one at (leftMaskX, cornerMaskTop); the right one
// is its mirror image about the arc centre's column.
inline constexpr int cornerMaskWidth = 40;
inline constexpr int cornerMaskHeight = 54;
inline constexpr int leftMaskX = 0;
inline constexpr int rightMaskX = 149;
inline constexpr int cornerMaskTop = 60;
// The left mask covers what lies below and left of this edge, in the
// mask's own pixels.
inline constexpr paint::Point maskEdgeTop{6, 0};
inline constexpr paint::Point maskEdgeBottom{39, 52};

// Rose mode: the compass card, course pointers and bearing pointers turn
// about this point.
inline constexpr paint::Point roseCentre{92, 99};

}  // namespace navigation_display
