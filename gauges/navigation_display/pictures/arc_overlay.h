// Arc mode's own screen, laid over the background below its top rows: the
// compass arc, the range arcs and the aircraft symbol at the arc centre; and
// the two corner masks that hide the heading labels turning past the ends
// of the arc.
#pragma once

#include "paint_canvas.h"

namespace navigation_display {

paint::Canvas paintArcOverlay();
paint::Canvas paintLeftCornerMask();
paint::Canvas paintRightCornerMask();

}  // namespace navigation_display
