// A turned or scaled picture put on a canvas by the host itself, pixel for
// pixel as pixman's nearest-neighbour OVER draws it: the same 16.16 fixed
// point transform and the same sample per pixel, but only over the spans of
// each row whose samples fall inside the picture, and without pixman's set
// up per drawing.
#pragma once

#include <pixman.h>

#include <optional>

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

// A matrix in pixman's 16.16 fixed point, converted as pixman converts it
// (pixman_transform_from_pixman_f_transform); nothing when an entry lies
// beyond its range.
std::optional<pixman_transform> fixedTransform(const double (&matrix)[3][3]);

// Draws `source` over the canvas as pixman would composite it over
// `region` (canvas pixels), each canvas pixel centre mapped to the source
// by `inverse`, visiting only the pixels of `reach`, a part of the region
// outside which every sample is transparent. Returns false, drawing
// nothing, where the region maps so far out that pixman's own arithmetic
// (which then draws nothing or wraps) would have to be followed; the
// caller lets pixman draw those.
bool drawTurned(Canvas& canvas, const PictureRuns& source, const pixman_transform& inverse, Bounds region,
                Bounds reach, TurnedMask mask = {});

}  // namespace host
