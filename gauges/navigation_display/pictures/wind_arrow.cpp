/*
 * Paints a filled head and a one-pixel shaft about the middle column.
 */
#include "wind_arrow.h"

#include "nd_colours.h"

namespace navigation_display {

paint::Canvas paintWindArrow() {
    paint::Canvas arrow(windArrowWidth, windArrowHeight);
    const int shaft = windArrowWidth / 2;
    // Rows 0, 1 and 2 are 1, 3 and 5 pixels wide.
    for (int row = 0; row < windArrowHeadRows; ++row)
        arrow.fillRect(shaft - row, row, 2 * row + 1, 1, windGreen);
    arrow.fillRect(shaft, 0, 1, windArrowHeight, windGreen);
    return arrow;
}

}  // namespace navigation_display
