/*
 * Places a text in its box and paints it onto a canvas, clipped to the box, the canvas and, on
 * request, the spans being repainted. drawText takes its clip from textArea and the text's corner
 * from placeText, then moves a pen through the characters. Boxes and placements share the canvas
 * origin's coordinates; subtracting that origin gives canvas pixels, which textArea's result and
 * the spans already are.
 */
#include "host/drawing/text_drawing.h"

#include <algorithm>
#include <cstdint>

namespace host {

// Windows halves the spare room with integer division, which truncates.
// In 64 bits, so that a box at the edge of the 32-bit range cannot wrap; a
// place beyond it lies off every canvas anyway.
TextPlacement placeText(const TextBox& box, int textWidth, int cellHeight, std::uint32_t formatFlags) {
    const auto clamped = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    };
    long long x = box.x, y = box.y;
    // Centre wins over right when both flags are set. A text wider than its box has negative room:
    // width 10 and text 13 give -3 / 2 = -1, so it starts one pixel left of the box.
    if (formatFlags & textCentre)
        x = box.x + (static_cast<long long>(box.width) - textWidth) / 2;
    else if (formatFlags & textRight)
        x = static_cast<long long>(box.x) + box.width - textWidth;
    // Vertical placement applies to a single line only.
    if (formatFlags & textSingleLine) {
        if (formatFlags & textVerticalCentre)
            y = box.y + (static_cast<long long>(box.height) - cellHeight) / 2;
        else if (formatFlags & textBottom)
            y = static_cast<long long>(box.y) + box.height - cellHeight;
    }
    return TextPlacement{clamped(x), clamped(y)};
}

Bounds textArea(const Canvas& canvas, const TextBox& box, std::uint32_t formatFlags) {
    // The clip, in canvas pixels: the box unless the flags lift it, and the canvas.
    long long clipX0 = 0, clipY0 = 0, clipX1 = canvas.width(), clipY1 = canvas.height();
    // With the canvas origin at x = -5, a box at x = 20 of width 30 covers columns 25 to 55, the
    // end excluded.
    if (!(formatFlags & textNoClip)) {
        clipX0 = std::max<long long>(clipX0, static_cast<long long>(box.x) - canvas.originX());
        clipY0 = std::max<long long>(clipY0, static_cast<long long>(box.y) - canvas.originY());
        clipX1 = std::min<long long>(clipX1, static_cast<long long>(box.x) + box.width - canvas.originX());
        clipY1 = std::min<long long>(clipY1, static_cast<long long>(box.y) + box.height - canvas.originY());
    }
    // A box of no size or off the canvas ends here. What passes lies within the canvas, so the
    // narrowing to int loses nothing.
    if (clipX1 <= clipX0 || clipY1 <= clipY0) return Bounds{};
    return Bounds{static_cast<int>(clipX0), static_cast<int>(clipY0), static_cast<int>(clipX1),
                  static_cast<int>(clipY1)};
}

void drawText(Canvas& canvas, Font& font, const std::string& text, const TextBox& box, Colour colour,
              std::uint32_t formatFlags, const RowSpans* clip) {
    if (text.empty()) return;
    const Bounds area = textArea(canvas, box, formatFlags);
    if (area.empty()) return;
    const TextPlacement placement = placeText(box, font.advance(text), font.cellHeight(), formatFlags);
    long long clipX0 = area.x0, clipY0 = area.y0, clipX1 = area.x1, clipY1 = area.y1;
    if (clip != nullptr) {
        // Span rows are read unchecked below, so y must stay within the rows that hold anything.
        clipY0 = std::max<long long>(clipY0, clip->firstRow());
        clipY1 = std::min<long long>(clipY1, clip->endRow());
        if (clipY1 <= clipY0) return;
    }

    // A glyph's coverage is 0 or 255: each pixel is the text colour or left alone.
    const std::uint32_t ink = packColour(colour);
    long long penX = static_cast<long long>(placement.x) - canvas.originX();
    const long long baseline = static_cast<long long>(placement.y) + font.ascent() - canvas.originY();
    for (const char c : text) {
        const Font::Glyph& glyph = font.glyph(windowsCodePoint(static_cast<unsigned char>(c)));
        const long long left = penX + glyph.left, top = baseline - glyph.top;
        // The pen moves on even when the clip hides the glyph, so a partial repaint puts later
        // characters where a whole one would.
        penX += glyph.advance;
        const long long x0 = std::max(clipX0, left), y0 = std::max(clipY0, top);
        const long long x1 = std::min(clipX1, left + glyph.width), y1 = std::min(clipY1, top + glyph.rows);
        for (long long y = y0; y < y1; ++y) {
            long long rowX0 = x0, rowX1 = x1;
            if (clip != nullptr) {
                const Span allowed = clip->at(static_cast<int>(y));
                rowX0 = std::max<long long>(rowX0, allowed.x0);
                rowX1 = std::min<long long>(rowX1, allowed.x1);
            }
            // Counted from the glyph's own top and left, not the clipped ones, so a cut glyph
            // keeps its shape.
            const std::uint8_t* coverage = glyph.coverage.data() + (y - top) * glyph.width;
            std::uint32_t* out = canvas.row(static_cast<int>(y));
            for (long long x = rowX0; x < rowX1; ++x)
                if (coverage[x - left] != 0) out[x] = ink;
        }
    }
}

}  // namespace host
