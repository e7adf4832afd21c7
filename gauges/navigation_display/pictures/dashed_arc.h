// Dashed circles and arcs: dashes of about four pixels with gaps of the same
// length, spaced evenly round the whole circle with one dash centred on
// straight up, so that every arc cut from the same circle dashes alike and
// an arc symmetric about straight up is dashed symmetrically.
#pragma once

#include "paint_canvas.h"
#include "shapes.h"

namespace navigation_display {

void strokeDashedCircle(paint::Canvas& canvas, paint::Point centre, double radius, paint::Rgb colour);

// The dashes that lie wholly within halfSector degrees either side of
// straight up.
void strokeDashedArc(paint::Canvas& canvas, paint::Point centre, double radius, double halfSector,
                     paint::Rgb colour);

}  // namespace navigation_display
