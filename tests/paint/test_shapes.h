// Shapes the painting library's tests draw with it, which no gauge's
// pictures use: a rectangle's outline and an arrow.
#pragma once

#include <vector>

#include "shapes.h"

namespace paint {

// Axis-aligned outline through the centres of the corner pixels.
void drawRect(Canvas& canvas, int x, int y, int width, int height, Rgb colour);

// The outline of an arrow whose tip is at `tip`, pointing along `headingDegrees`
// (clockwise from up), ready for fillPolygon or drawPolyline. A shaft length of
// 0 gives a bare triangular head. Widths are measured between the centres of
// the outermost pixels, as fillPolygon sets the pixels on the outline too: a
// shaft of width 0 is one pixel wide, a head of width 4 five pixels.
struct ArrowShape {
    double headLength = 4;
    double headWidth = 4;
    double shaftLength = 0;
    double shaftWidth = 0;
};
std::vector<Point> arrowOutline(Point tip, double headingDegrees, const ArrowShape& shape);

}  // namespace paint
