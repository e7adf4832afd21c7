// Text turned to any angle, for the compass card's labels. The text is set
// upright in the display's pixel font; each pair of touching ink pixels
// becomes a one-pixel stroke between their centres, and the strokes are
// turned and drawn again. So a turned label keeps the font's shapes as
// unbroken one-pixel lines, and a label turned by a multiple of 90 degrees
// is the upright one with its pixels moved, none lost or added.
#pragma once

#include <string_view>

#include "paint_canvas.h"
#include "turned_picture.h"

namespace navigation_display {

// The text with its ink centred on the pixel `centre` (leaning left and up
// by half a pixel where the ink's width or height is even), turned
// clockwise by `degrees` about that pixel.
void drawTurnedText(paint::Canvas& canvas, std::string_view text, Pixel centre, double degrees,
                    paint::Rgb colour);

}  // namespace navigation_display
