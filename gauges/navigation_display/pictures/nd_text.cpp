/*
 * Keeps one shared font, loaded on first use, and centres a text by its measured ink.
 */
#include "nd_text.h"

#include <stdexcept>
#include <string>

namespace navigation_display {

const paint::PixelFont& ndFont() {
    static const paint::PixelFont font("5x7.pcf.gz");
    return font;
}

Pen centredPen(std::string_view text, int x, int y, int width, int height) {
    const paint::InkBox ink = ndFont().ink(text);
    if (ink.width > width || ink.height > height)
        throw std::logic_error("text '" + std::string(text) + "' does not fit its box");
    // Subtracting ink.left and ink.top turns the wanted ink corner into a pen position; ink 4 wide
    // in a box of 9 starts (9 - 4) / 2 = 2 columns in.
    return {x + (width - ink.width) / 2 - ink.left, y + (height - ink.height) / 2 - ink.top};
}

void drawTextCentred(paint::Canvas& canvas, int x, int y, int width, int height, std::string_view text,
                     paint::Rgb colour) {
    const Pen pen = centredPen(text, x, y, width, height);
    ndFont().draw(canvas, pen.x, pen.baseline, text, colour);
}

}  // namespace navigation_display
