#include "test_shapes.h"

#include <cmath>
#include <numbers>

namespace paint {

void drawRect(Canvas& canvas, int x, int y, int width, int height, Rgb colour) {
    const double right = x + width - 1;
    const double bottom = y + height - 1;
    const Point corners[] = {{double(x), double(y)},
                             {right, double(y)},
                             {right, bottom},
                             {double(x), bottom},
                             {double(x), double(y)}};
    drawPolyline(canvas, corners, colour);
}

std::vector<Point> arrowOutline(Point tip, double headingDegrees, const ArrowShape& shape) {
    const double headHalf = shape.headWidth / 2;
    const double shaftHalf = shape.shaftWidth / 2;
    const double shaftEnd = shape.headLength + shape.shaftLength;
    // Drawn pointing up from the tip, then turned clockwise about it.
    std::vector<Point> outline{{0, 0}, {headHalf, shape.headLength}};
    if (shape.shaftLength > 0) {
        outline.insert(outline.end(), {{shaftHalf, shape.headLength},
                                       {shaftHalf, shaftEnd},
                                       {-shaftHalf, shaftEnd},
                                       {-shaftHalf, shape.headLength}});
    }
    outline.push_back({-headHalf, shape.headLength});
    const double turn = headingDegrees * std::numbers::pi / 180.0;
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    for (Point& p : outline) p = {tip.x + p.x * c - p.y * s, tip.y + p.x * s + p.y * c};
    return outline;
}

}  // namespace paint
