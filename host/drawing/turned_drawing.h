// A turned or scaled picture put on a canvas by the host itself, pixel for
// pixel as pixman's nearest-neighbour OVER draws it: the same 16.16 fixed
// point transform and the same sample per pixel, but only over the spans of
// each row whose samples fall inside the picture, and without pixman's set
// up per drawing.
#pragma once

#include <pixman.h>

#include <optional>
#include <vector>

#include "host/drawing/canvas.h"
#include "host/drawing/picture_runs.h"
#include "host/drawing/pixel_geometry.h"
#include "host/drawing/row_spans.h"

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

// A turned picture worked out for one drawing: the rows of `reach` and, per
// row, the canvas columns whose samples can fall on its covering pixels,
// so that it can be painted, or repainted in part, without working it out
// again.
struct TurnedPlacement {
    const PictureRuns* source = nullptr;
    pixman_transform inverse{};
    Bounds reach;
    TurnedMask mask;
    std::vector<Span> rows;  // row reach.y0 + k is rows[k]; empty spans for rows it misses
};

// Works out how `source` is drawn over `region` (canvas pixels) as pixman
// would composite it, each canvas pixel centre mapped to the source by
// `inverse`, visiting only the pixels of `reach`, a part of the region
// outside which every sample is transparent. Returns false where the
// region maps so far out that pixman's own arithmetic (which then draws
// nothing or wraps) would have to be followed; the caller lets pixman draw
// those.
bool placeTurned(TurnedPlacement& placement, const PictureRuns& source, const pixman_transform& inverse,
                 Bounds region, Bounds reach, TurnedMask mask = {});

// The placed picture over the canvas, only where `clip` allows; each pixel
// as the whole drawing would put it.
void paintTurned(Canvas& canvas, const TurnedPlacement& placement, const RowSpans& clip);

}  // namespace host
