// Lines, polygons, circles and arcs in exact colours. Coordinates are in
// pixels with integer values at pixel centres: (3, 5) is the middle of the
// pixel in column 3, row 5, and (3, 5.5) lies between rows 5 and 6. Shapes may
// run off the canvas; what falls outside is dropped.
#pragma once

#include <span>
#include <vector>

#include "paint_canvas.h"

namespace paint {

struct Point {
    double x = 0;
    double y = 0;
};

// A line one pixel thick, with one pixel in every row (steep lines) or every
// column (flat lines) along its length, each the pixel nearest to the ideal
// line. The line covers the rows (columns) whose centres lie within half a
// pixel of its ends, so an end at y = 41.5 lights rows 41 and 42 in the last
// column of a steep line. Where the ideal line passes exactly halfway between
// two pixels, the right (lower) one is set.
void drawLine(Canvas& canvas, Point from, Point to, Rgb colour);
void drawPolyline(Canvas& canvas, std::span<const Point> points, Rgb colour);

// The inside of the polygon and its outline as drawn by drawLine, so a filled
// shape has exactly the edges that drawPolyline gives the same corners.
void fillPolygon(Canvas& canvas, std::span<const Point> corners, Rgb colour);

// Angles in degrees clockwise from straight up, as on a compass card.
void strokeArc(Canvas& canvas, Point centre, double radius, double fromDegrees, double toDegrees, Rgb colour,
               double width = 1.0);
void strokeCircle(Canvas& canvas, Point centre, double radius, Rgb colour, double width = 1.0);
void fillCircle(Canvas& canvas, Point centre, double radius, Rgb colour);

}  // namespace paint
