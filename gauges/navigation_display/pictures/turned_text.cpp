#include "turned_text.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "nd_text.h"
#include "shapes.h"

namespace navigation_display {
namespace {

using paint::Canvas;
using paint::Point;

// The text set upright in a canvas just big enough, and its centre pixel.
struct UprightText {
    Canvas ink;
    Pixel centre;
};

UprightText setUpright(std::string_view text) {
    const paint::InkBox box = ndFont().ink(text);
    Canvas ink(std::max(box.width, 1), std::max(box.height, 1));
    ndFont().draw(ink, -box.left, -box.top, text, paint::Rgb{255, 255, 255});
    return {std::move(ink), {(box.width - 1) / 2, (box.height - 1) / 2}};
}

bool inked(const Canvas& ink, int x, int y) {
    return ink.contains(x, y) && ink.get(x, y) != paint::transparent;
}

// Strokes between the centres of touching ink pixels: side by side always,
// corner to corner only where no ink pixel beside both already joins them.
std::vector<std::pair<Pixel, Pixel>> strokesOf(const Canvas& ink) {
    std::vector<std::pair<Pixel, Pixel>> strokes;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x) {
            if (!inked(ink, x, y)) continue;
            bool alone = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && inked(ink, x + dx, y + dy)) alone = false;
            if (alone) strokes.push_back({{x, y}, {x, y}});
            if (inked(ink, x + 1, y)) strokes.push_back({{x, y}, {x + 1, y}});
            if (inked(ink, x, y + 1)) strokes.push_back({{x, y}, {x, y + 1}});
            for (int side : {-1, 1})
                if (inked(ink, x + side, y + 1) && !inked(ink, x + side, y) && !inked(ink, x, y + 1))
                    strokes.push_back({{x, y}, {x + side, y + 1}});
        }
    return strokes;
}

// Sine and cosine, exact for whole quarter turns so that those move pixel
// centres onto pixel centres.
std::pair<double, double> sineAndCosine(double degrees) {
    const double quarters = degrees / 90;
    if (quarters == std::floor(quarters)) {
        constexpr double sines[] = {0, 1, 0, -1};
        const int q = ((int(quarters) % 4) + 4) % 4;
        return {sines[q], sines[(q + 1) % 4]};
    }
    const double turn = degrees * std::numbers::pi / 180;
    return {std::sin(turn), std::cos(turn)};
}

}  // namespace

void drawTurnedText(Canvas& canvas, std::string_view text, Pixel centre, double degrees, paint::Rgb colour) {
    const UprightText set = setUpright(text);
    const auto [s, c] = sineAndCosine(degrees);
    auto place = [&](Pixel p) {
        const double dx = p.x - set.centre.x;
        const double dy = p.y - set.centre.y;
        return Point{centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
    };
    for (const auto& [from, to] : strokesOf(set.ink)) paint::drawLine(canvas, place(from), place(to), colour);
}

}  // namespace navigation_display
