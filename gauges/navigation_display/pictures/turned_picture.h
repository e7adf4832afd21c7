// Lays a picture onto a canvas turned about one of its pixels. The turn is
// made of whole quarter turns and three shears (each shifts whole rows or
// whole columns), so every picture pixel lands on exactly one canvas pixel:
// colours stay exact, thin strokes neither break up nor thicken, and a
// quarter or half turn moves the pixels without any loss.
#pragma once

#include "paint_canvas.h"

namespace navigation_display {

struct Pixel {
    int x;
    int y;
};

// Turns `picture` clockwise by `degrees` about its pixel `pivot` and lays
// it with that pixel on the canvas pixel `target`; the picture's
// transparent pixels leave the canvas as it is. The pivot may lie outside
// the picture, as a needle's does.
void overlayTurned(paint::Canvas& canvas, const paint::Canvas& picture, Pixel pivot, Pixel target,
                   double degrees);

}  // namespace navigation_display
