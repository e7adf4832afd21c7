/*
 * Places a line of text in its box and blends it onto the canvas glyph by glyph. placeText() turns
 * the format flags into a top left corner; drawText() works out the clip, then moves a pen along
 * the baseline and composites each glyph's coverage in the text colour through pixman.
 */
#include "text_drawing.h"

#include <pixman.h>

#include <algorithm>

namespace host {

// Windows halves the spare room with integer division, which truncates.
TextPlacement placeText(const TextBox& box, int textWidth, int cellHeight, std::uint32_t formatFlags) {
    // No flags mean top left, and centring wins over right alignment. Text 41 wide in a box of 100
    // starts (100 - 41) / 2 = 29 pixels in; text 105 wide starts 2 pixels left of the box, as -5 /
    // 2 gives -2.
    TextPlacement placement{box.x, box.y};
    if (formatFlags & textCentre)
        placement.x = box.x + (box.width - textWidth) / 2;
    else if (formatFlags & textRight)
        placement.x = box.x + box.width - textWidth;
    // Vertical placement applies to a single line only.
    if (formatFlags & textSingleLine) {
        if (formatFlags & textVerticalCentre)
            placement.y = box.y + (box.height - cellHeight) / 2;
        else if (formatFlags & textBottom)
            placement.y = box.y + box.height - cellHeight;
    }
    return placement;
}

void drawText(Canvas& canvas, Font& font, const std::string& text, const TextBox& box, Colour colour,
              std::uint32_t formatFlags) {
    if (text.empty()) return;
    const TextPlacement placement = placeText(box, font.advance(text), font.cellHeight(), formatFlags);
    // The clip, in canvas pixels: the box unless the flags lift it, and the canvas.
    long clipX0 = 0, clipY0 = 0, clipX1 = canvas.width(), clipY1 = canvas.height();
    if (!(formatFlags & textNoClip)) {
        clipX0 = std::max<long>(clipX0, static_cast<long>(box.x) - canvas.originX());
        clipY0 = std::max<long>(clipY0, static_cast<long>(box.y) - canvas.originY());
        clipX1 = std::min<long>(clipX1, static_cast<long>(box.x) + box.width - canvas.originX());
        clipY1 = std::min<long>(clipY1, static_cast<long>(box.y) + box.height - canvas.originY());
    }
    if (clipX1 <= clipX0 || clipY1 <= clipY0) return;

    // pixman takes 16 bits a channel; multiplying by 0x101 repeats the byte, so 0x80 becomes
    // 0x8080 and 0xFF the full 0xFFFF.
    const pixman_color_t fill{static_cast<std::uint16_t>(colour.r * 0x101),
                              static_cast<std::uint16_t>(colour.g * 0x101),
                              static_cast<std::uint16_t>(colour.b * 0x101), 0xFFFF};
    pixman_image_t* ink = pixman_image_create_solid_fill(&fill);
    long penX = static_cast<long>(placement.x) - canvas.originX();
    const long baseline = static_cast<long>(placement.y) + font.ascent() - canvas.originY();
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed.
        const Font::Glyph& glyph = font.glyph(windowsCodePoint(static_cast<unsigned char>(c)));
        const long left = penX + glyph.left, top = baseline - glyph.top;
        // Moves the pen before the tests below, so that a space or a clipped glyph still takes its
        // room.
        penX += glyph.advance;
        const long x0 = std::max(clipX0, left), y0 = std::max(clipY0, top);
        const long x1 = std::min(clipX1, left + glyph.width), y1 = std::min(clipY1, top + glyph.rows);
        if (x1 <= x0 || y1 <= y0) continue;
        // pixman rows are whole words: copy the coverage into a padded mask.
        const int stride = (glyph.width + 3) / 4 * 4;
        // A glyph 5 pixels wide gets rows of 8 bytes, two words each; the padding stays zero.
        std::vector<std::uint32_t> maskBits(static_cast<std::size_t>(stride / 4) * glyph.rows);
        auto* maskBytes = reinterpret_cast<std::uint8_t*>(maskBits.data());
        for (int y = 0; y < glyph.rows; ++y)
            std::copy_n(glyph.coverage.begin() + static_cast<long>(y) * glyph.width, glyph.width,
                        maskBytes + static_cast<long>(y) * stride);
        pixman_image_t* mask =
            pixman_image_create_bits(PIXMAN_a8, glyph.width, glyph.rows, maskBits.data(), stride);
        if (mask == nullptr) continue;
        // The mask offset skips what the clip cuts off: a glyph at -3 with the clip at 0 starts
        // from its column 3.
        pixman_image_composite32(PIXMAN_OP_OVER, ink, mask, canvas.image(), 0, 0, static_cast<int>(x0 - left),
                                 static_cast<int>(y0 - top), static_cast<int>(x0), static_cast<int>(y0),
                                 static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
        // The image only borrows maskBits, so it is released before the vector ends with this
        // pass.
        pixman_image_unref(mask);
    }
    pixman_image_unref(ink);
}

}  // namespace host
