/*
 * Paints the card from the circle outward and inward, then puts the labels on. Ticks and labels
 * both find their places through one polar conversion about the card's centre. Angles run
 * clockwise from straight up.
 */
#include "compass_card.h"

#include <cmath>
#include <numbers>

#include "dashed_arc.h"
#include "nd_colours.h"
#include "shapes.h"
#include "turned_text.h"

namespace navigation_display {
namespace {

using paint::Canvas;
using paint::Point;

constexpr Point centre{compassCardCentre, compassCardCentre};

// Ticks stand outward from the circle.
constexpr int tickStep = 5;
constexpr double tickStart = compassCardRadius + 1;
constexpr double shortTickEnd = compassCardRadius + 3;
constexpr double longTickEnd = compassCardRadius + 6;
constexpr int labelStep = 30;

// Rows grow downwards, so the cosine is subtracted: 0 degrees lies above the centre and 90 to its
// right.
Point onCard(double radius, double degrees) {
    const double turn = degrees * std::numbers::pi / 180;
    return {centre.x + radius * std::sin(turn), centre.y - radius * std::cos(turn)};
}

}  // namespace

// Has no leading zero: 30 gives "3", 330 gives "33".
std::string cardLabelText(int degrees) { return std::to_string(degrees / 10); }

Canvas paintCompassCard() {
    Canvas card(compassCardSize, compassCardSize);
    paint::strokeCircle(card, centre, compassCardRadius, cardGrey);
    for (int degrees = 0; degrees < 360; degrees += tickStep) {
        // The tick at 10 degrees ends at radius 70, the one at 15 at 67.
        const double end = degrees % 10 == 0 ? longTickEnd : shortTickEnd;
        paint::drawLine(card, onCard(tickStart, degrees), onCard(end, degrees), cardGrey);
    }
    strokeDashedCircle(card, centre, innerCircleRadius, cardGrey);
    for (int degrees = 0; degrees < 360; degrees += labelStep) {
        // The label's centre on a whole pixel, so that the half turn (18 at
        // the bottom) and the quarter turns move whole pixels.
        const Point at = onCard(cardLabelRadius, degrees);
        const Pixel target{int(std::lround(at.x)), int(std::lround(at.y))};
        drawTurnedText(card, cardLabelText(degrees), target, degrees, white);
    }
    return card;
}

}  // namespace navigation_display
