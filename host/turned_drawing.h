// A turned or scaled picture put on a canvas by the host itself, pixel for
// pixel as pixman's nearest-neighbour OVER draws it: the same 16.16 fixed
// point transform and the same sample per pixel, but only over the spans of
// each row whose samples fall inside the picture, and without pixman's set
// up per drawing.
#pragma once

#include <pixman.h>

#include "canvas.h"
#include "element_drawing.h"
#include "picture_runs.h"

namespace host {

// The window a sprite's texture shows through: covering where the window
// picture is not pure black; its pixel (0,0) lies on canvas pixel `at`.
struct TurnedMask {
    const PictureRuns* picture = nullptr;
    Point at;
};

// Draws `source` over the canvas in `region` (canvas pixels), each canvas
// pixel centre mapped to the source by `inverse`. Returns false, drawing
// nothing, where the region maps so far out that pixman's own arithmetic
// (which then draws nothing or wraps) would have to be followed; the
// caller lets pixman draw those.
bool drawTurned(Canvas& canvas, const PictureRuns& source, const pixman_transform& inverse, Bounds region,
                TurnedMask mask = {});

}  // namespace host
