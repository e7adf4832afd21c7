// The screen of the navigation display: near-black with rounded corners,
// and the slash between the wind direction and wind speed readouts.
#pragma once

#include "paint_canvas.h"

namespace navigation_display {

paint::Canvas paintScreen();

// Makes transparent the pixels of the canvas that lie outside the screen's
// rounded corners; the canvas spans the screen's width and its row 0 is
// screen row `screenTop`, so a picture laid over the screen shares its
// corners exactly.
void cutScreenCorners(paint::Canvas& canvas, int screenTop);

}  // namespace navigation_display
