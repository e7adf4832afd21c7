// The one pixel font of the navigation display's pictures: misc-fixed 5x7,
// whose digits and capitals are six rows high and at most four columns
// wide, so that two digits fit in nine columns.
#pragma once

#include <string_view>

#include "paint_canvas.h"
#include "pixel_font.h"

namespace navigation_display {

const paint::PixelFont& ndFont();

struct Pen {
    int x;
    int baseline;
};

// Where to start the text so that its ink is centred in the box, leaning
// left and up when the spare room is odd; throws std::logic_error if the
// ink does not fit, rather than let the canvas clip it silently.
Pen centredPen(std::string_view text, int x, int y, int width, int height);

void drawTextCentred(paint::Canvas& canvas, int x, int y, int width, int height, std::string_view text,
                     paint::Rgb colour);

}  // namespace navigation_display
