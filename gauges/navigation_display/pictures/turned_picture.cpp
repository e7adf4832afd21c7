#include "turned_picture.h"

#include <cmath>
#include <numbers>

namespace navigation_display {
namespace {

int nearest(double value) { return int(std::floor(value + 0.5)); }

// Where the pixel `offset` from the pivot lands when turned clockwise by
// `degrees` about the pivot.
Pixel turnedOffset(Pixel offset, double degrees) {
    // Whole quarter turns exactly, the rest (at most 45 degrees either way)
    // as shear, shear, shear: x by -tan(r/2) y, y by sin(r) x, x again.
    const int quarters = nearest(degrees / 90);
    const double rest = (degrees - 90.0 * quarters) * std::numbers::pi / 180;
    const double xShear = -std::tan(rest / 2);
    const double yShear = std::sin(rest);
    int x = offset.x + nearest(xShear * offset.y);
    int y = offset.y + nearest(yShear * x);
    x += nearest(xShear * y);
    for (int turn = 0; turn < ((quarters % 4) + 4) % 4; ++turn) {
        const int previousX = x;
        x = -y;  // clockwise with y pointing down
        y = previousX;
    }
    return {x, y};
}

}  // namespace

void overlayTurned(paint::Canvas& canvas, const paint::Canvas& picture, Pixel pivot, Pixel target,
                   double degrees) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const paint::Rgb colour = picture.get(x, y);
            if (colour == paint::transparent) continue;
            const Pixel moved = turnedOffset({x - pivot.x, y - pivot.y}, degrees);
            canvas.set(target.x + moved.x, target.y + moved.y, colour);
        }
}

}  // namespace navigation_display
