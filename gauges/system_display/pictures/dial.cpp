/*
 * Draws a dial's fixed parts from its centre and radius: the scale arc, a mark at each end, an
 * optional red band and the two end numbers. onCircle places the marks and numbers from the same
 * end angles the arc uses, so they move together.
 */
#include "dial.h"

#include <cmath>
#include <numbers>

#include "ecam_colours.h"
#include "ecam_text.h"

namespace system_display {
namespace {

using paint::Point;

// The scale runs clockwise from lower left to upper right, as on the
// engine dials of an ECAM page.
constexpr double lowEnd = -135;
constexpr double highEnd = 45;
// The red band covers the first 25 of the scale's 180 degrees.
constexpr double redBandEnd = -110;
constexpr double markLength = 4;

// Angles run clockwise from straight up, and y grows downwards, hence the minus. At -135 degrees
// sine and cosine are both about -0.71, which gives a point to the lower left.
Point onCircle(Point centre, double radius, double degrees) {
    const double radians = degrees * std::numbers::pi / 180;
    return {centre.x + radius * std::sin(radians), centre.y - radius * std::cos(radians)};
}

Point rounded(Point p) { return {std::round(p.x), std::round(p.y)}; }

void drawEndMark(paint::Canvas& page, const Dial& dial, double degrees, paint::Rgb colour) {
    paint::drawLine(page, rounded(onCircle(dial.centre, dial.radius - markLength, degrees)),
                    rounded(onCircle(dial.centre, dial.radius, degrees)), colour);
}

}  // namespace

void drawDial(paint::Canvas& page, const Dial& dial) {
    paint::strokeArc(page, dial.centre, dial.radius, lowEnd, highEnd, white);
    drawEndMark(page, dial, lowEnd, white);
    drawEndMark(page, dial, highEnd, white);
    if (dial.redLowEnd) paint::strokeArc(page, dial.centre, dial.radius + 1, lowEnd, redBandEnd, red, 3);

    // The numbers stand just inside each end of the scale.
    const auto& font = smallFont();
    // The numbers sit 9 pixels inside the arc, 5 beyond the inner end of the marks. The small
    // shifts below adjust the text's centre and baseline.
    const Point low = onCircle(dial.centre, dial.radius - markLength - 5, lowEnd);
    printCentred(page, font, int(std::lround(low.x)) + 2, int(std::lround(low.y)) + 3,
                 {{dial.lowNumber, white}});
    const Point high = onCircle(dial.centre, dial.radius - markLength - 5, highEnd);
    printCentred(page, font, int(std::lround(high.x)), int(std::lround(high.y)) + 5,
                 {{dial.highNumber, white}});
}

}  // namespace system_display
