// The ten spoiler panels of the wheel page, five on each wing, as short
// marks in a shallow arc that rises toward the wing tips, and the arrows
// that stand on them while the spoilers are out.
#pragma once

#include <array>

#include "paint_canvas.h"

namespace system_display {

// A mark covers the columns left to left + markWidth - 1 of one row.
struct SpoilerMark {
    int left;
    int row;
};
inline constexpr int markWidth = 9;
inline constexpr int spoilerCount = 10;

// Left wing from tip to root, then right wing from root to tip.
std::array<SpoilerMark, spoilerCount> spoilerMarks();

// Rows are screen rows, so `top` is the screen row of the canvas's row 0.
void drawSpoilerMarks(paint::Canvas& canvas, int top);
// An arrow pointing up whose base rests on the row just above each mark.
void drawSpoilerArrows(paint::Canvas& canvas, int top);

}  // namespace system_display
