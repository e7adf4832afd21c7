#include "shapes.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "coverage_mask.h"

namespace paint {
namespace {

void addPolygon(cairo_t* context, std::span<const Point> corners) {
    if (corners.empty()) return;
    cairo_move_to(context, corners[0].x, corners[0].y);
    for (const Point& corner : corners.subspan(1)) cairo_line_to(context, corner.x, corner.y);
    cairo_close_path(context);
}

// Moves the band a hair towards higher columns (rows), so that a pixel centre
// exactly halfway between two pixels goes to the right (lower) one, whatever
// cairo's rule for centres on an edge.
constexpr double halfwayBias = 1.0 / 64;

// The band, one pixel across, around the ideal line over the rows (or
// columns) that the line covers: every covered row holds exactly one pixel
// centre of it, the one nearest to the line.
std::vector<Point> lineBand(Point from, Point to) {
    const bool steep = std::abs(to.y - from.y) > std::abs(to.x - from.x);
    // Work as if the line were steep; swap the axes back at the end.
    if (!steep) {
        std::swap(from.x, from.y);
        std::swap(to.x, to.y);
    }
    if (from.y > to.y) std::swap(from, to);
    const double first = std::ceil(from.y - 0.5);
    const double last = std::floor(to.y + 0.5);
    const double slope = to.y == from.y ? 0.0 : (to.x - from.x) / (to.y - from.y);
    const double top = first - 0.5;
    const double bottom = last + 0.5;
    const double xTop = from.x + (top - from.y) * slope + halfwayBias;
    const double xBottom = from.x + (bottom - from.y) * slope + halfwayBias;
    std::vector<Point> band{
        {xTop - 0.5, top}, {xTop + 0.5, top}, {xBottom + 0.5, bottom}, {xBottom - 0.5, bottom}};
    if (!steep)
        for (Point& corner : band) std::swap(corner.x, corner.y);
    return band;
}

void addLine(cairo_t* context, Point from, Point to) { addPolygon(context, lineBand(from, to)); }

double compassToCairo(double degrees) { return (degrees - 90.0) * std::numbers::pi / 180.0; }

}  // namespace

void drawLine(Canvas& canvas, Point from, Point to, Rgb colour) {
    CoverageMask mask(canvas);
    addLine(mask.context(), from, to);
    cairo_fill(mask.context());
    mask.stampOnto(canvas, colour);
}

void drawPolyline(Canvas& canvas, std::span<const Point> points, Rgb colour) {
    CoverageMask mask(canvas);
    // Each band is filled on its own, so where two segments overlap at a
    // corner the winding rule cannot cancel them out.
    for (std::size_t i = 1; i < points.size(); ++i) {
        addLine(mask.context(), points[i - 1], points[i]);
        cairo_fill(mask.context());
    }
    if (points.size() == 1) {
        addLine(mask.context(), points[0], points[0]);
        cairo_fill(mask.context());
    }
    mask.stampOnto(canvas, colour);
}

void fillPolygon(Canvas& canvas, std::span<const Point> corners, Rgb colour) {
    if (corners.empty()) return;
    CoverageMask mask(canvas);
    addPolygon(mask.context(), corners);
    cairo_fill(mask.context());
    mask.stampOnto(canvas, colour);
    std::vector<Point> outline(corners.begin(), corners.end());
    outline.push_back(corners.front());
    drawPolyline(canvas, outline, colour);
}

void strokeArc(Canvas& canvas, Point centre, double radius, double fromDegrees, double toDegrees, Rgb colour,
               double width) {
    CoverageMask mask(canvas);
    cairo_t* context = mask.context();
    cairo_new_path(context);
    cairo_arc(context, centre.x, centre.y, radius, compassToCairo(fromDegrees), compassToCairo(toDegrees));
    cairo_set_line_width(context, width);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(context);
    mask.stampOnto(canvas, colour);
}

void strokeCircle(Canvas& canvas, Point centre, double radius, Rgb colour, double width) {
    strokeArc(canvas, centre, radius, 0.0, 360.0, colour, width);
}

void fillCircle(Canvas& canvas, Point centre, double radius, Rgb colour) {
    CoverageMask mask(canvas);
    cairo_t* context = mask.context();
    cairo_new_path(context);
    cairo_arc(context, centre.x, centre.y, radius, 0.0, 2.0 * std::numbers::pi);
    cairo_fill(context);
    mask.stampOnto(canvas, colour);
}

}  // namespace paint
