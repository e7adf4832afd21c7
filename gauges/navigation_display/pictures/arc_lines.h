// The white arcs of arc mode, drawn once in gauge pixels: the arc overlay
// and both corner masks take their arc pixels from this one drawing, so the
// pieces on the masks continue the overlay's arcs pixel for pixel.
#pragma once

#include "paint_canvas.h"

namespace navigation_display {

// A screen-sized canvas, transparent but for the solid compass arc and the
// dashed range arcs. It is mirror-symmetric about the arc centre's column,
// as the two corner masks are mirror images of each other.
const paint::Canvas& arcLines();

}  // namespace navigation_display
