/*
 * Cuts a circle into equal steps, each holding a dash half a step long, and strokes the dashes
 * that fit the sector.
 */
#include "dashed_arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace navigation_display {
namespace {

constexpr double dashAndGap = 8;  // pixels along the circle

void strokeDashes(paint::Canvas& canvas, paint::Point centre, double radius, double halfSector,
                  paint::Rgb colour) {
    // Rounding to a whole count closes the pattern: radius 33 gives 207.3 / 8, so 26 dashes.
    const int dashes = std::max(2, int(std::lround(2 * std::numbers::pi * radius / dashAndGap)));
    const double step = 360.0 / dashes;
    const double halfDash = step / 4;
    for (int k = 0; k < dashes; ++k) {
        // Centres at 0, step, 2 step, ... taken as -180 to 180.
        double middle = k * step;
        // Makes 350 into -10, so the sector test treats both sides alike.
        if (middle > 180) middle -= 360;
        if (std::abs(middle) + halfDash > halfSector) continue;
        paint::strokeArc(canvas, centre, radius, middle - halfDash, middle + halfDash, colour);
    }
}

}  // namespace

void strokeDashedCircle(paint::Canvas& canvas, paint::Point centre, double radius, paint::Rgb colour) {
    // A limit of 180 would drop the dash centred at 180, whose end lies beyond it.
    strokeDashes(canvas, centre, radius, 180 + 360, colour);
}

void strokeDashedArc(paint::Canvas& canvas, paint::Point centre, double radius, double halfSector,
                     paint::Rgb colour) {
    strokeDashes(canvas, centre, radius, halfSector, colour);
}

}  // namespace navigation_display
