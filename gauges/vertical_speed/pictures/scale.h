// The grey vertical speed scale: a band from gauge row 10 to row 108 that
// grows from the left edge one pixel every two rows, is full width from row
// 30 to row 88, and shrinks again; light ticks at the left edge mark zero
// (row 59) and 500, 1,000, 1,500, 2,000 and 2,500 ft/min either way.
#pragma once

#include "paint_canvas.h"

namespace vertical_speed {

inline constexpr int stripWidth = 11;
inline constexpr int gaugeHeight = 119;

struct ScaleGreys {
    paint::Rgb band;
    paint::Rgb ticks;
};

// Pixels of grey band at the left of gauge row `row`; 0 off the scale.
int scaleWidthAt(int row);
// Length of the tick mark on gauge row `row`; 0 where there is none.
int tickLengthAt(int row);

// Paints gauge rows firstRow, firstRow + 1, ... onto canvas rows 0, 1, ...
void paintScale(paint::Canvas& canvas, int firstRow, ScaleGreys greys);

}  // namespace vertical_speed
