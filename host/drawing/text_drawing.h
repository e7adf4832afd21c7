// A string element's text as the Windows text-drawing call puts it in its
// box: one line, placed by the format flags (0x25 centres it both ways),
// clipped to the box, in one colour over a transparent background.
#pragma once

#include <cstdint>
#include <string>

#include "host/drawing/canvas.h"
#include "host/drawing/font_library.h"
#include "host/drawing/pixel_geometry.h"
#include "host/drawing/row_spans.h"

namespace host {

// The Windows text-drawing flags that place a line.
inline constexpr std::uint32_t textCentre = 0x1;
inline constexpr std::uint32_t textRight = 0x2;
inline constexpr std::uint32_t textVerticalCentre = 0x4;
inline constexpr std::uint32_t textBottom = 0x8;
inline constexpr std::uint32_t textSingleLine = 0x20;
inline constexpr std::uint32_t textNoClip = 0x100;

struct TextBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where the line's cell (advance width by cell height) goes in the box.
struct TextPlacement {
    int x = 0;  // the pen's start
    int y = 0;  // the top of the cell; the baseline is `ascent` below
};
TextPlacement placeText(const TextBox& box, int textWidth, int cellHeight, std::uint32_t formatFlags);

// Only where `clip` allows, if given: each pixel as the whole drawing puts it.
void drawText(Canvas& canvas, Font& font, const std::string& text, const TextBox& box, Colour colour,
              std::uint32_t formatFlags, const RowSpans* clip = nullptr);

// The canvas pixels that a text in the box can change: the box, or the
// whole canvas when the flags lift the clip.
Bounds textArea(const Canvas& canvas, const TextBox& box, std::uint32_t formatFlags);

}  // namespace host
