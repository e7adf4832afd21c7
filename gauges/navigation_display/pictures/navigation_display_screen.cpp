#include "navigation_display_screen.h"

#include "nd_colours.h"
#include "nd_geometry.h"
#include "shapes.h"

namespace navigation_display {
namespace {

// Distance, in rows or columns, from a pixel to the centre of the rounding
// on its side, or 0 where the pixel is not beside a corner.
int intoCorner(int position, int size) {
    const int last = size - 1;
    if (position < screenCornerRadius) return screenCornerRadius - position;
    if (position > last - screenCornerRadius) return position - (last - screenCornerRadius);
    return 0;
}

}  // namespace

void cutScreenCorners(paint::Canvas& canvas, int screenTop) {
    for (int y = 0; y < canvas.height(); ++y) {
        const int dy = intoCorner(screenTop + y, screenHeight);
        if (dy == 0) continue;
        for (int x = 0; x < canvas.width(); ++x) {
            const int dx = intoCorner(x, screenWidth);
            if (dx * dx + dy * dy > screenCornerRadius * screenCornerRadius)
                canvas.set(x, y, paint::transparent);
        }
    }
}

paint::Canvas paintScreen() {
    paint::Canvas screen(screenWidth, screenHeight);
    screen.fill(screenBlack);
    // Between the wind direction (left) and wind speed (right) readouts.
    paint::drawLine(screen, {22, 16}, {24, 21}, white);
    cutScreenCorners(screen, 0);
    return screen;
}

}  // namespace navigation_display
