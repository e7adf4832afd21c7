/*
 * Works out the band width and tick length of a gauge row by arithmetic alone, then paints them
 * row by row, the ticks last because they lie over the band.
 */
#include "scale.h"

#include <algorithm>
#include <cstdlib>

namespace vertical_speed {
namespace {

constexpr int zero = 59;
constexpr int top = 10;
constexpr int bottom = 2 * zero - top;

}  // namespace

int scaleWidthAt(int row) {
    if (row < top || row > bottom) return 0;
    // Distance to the nearer end: rows 17 and 101 both give 7, so 7 / 2 + 1 = 4 pixels.
    const int fromEnd = std::min(row - top, bottom - row);
    return std::min(stripWidth, fromEnd / 2 + 1);
}

int tickLengthAt(int row) {
    switch (std::abs(row - zero)) {
        case 0:
        case 24:
        case 36:
            return 3;
        case 12:
        case 30:
        case 42:
            return 2;
        default:
            return 0;
    }
}

void paintScale(paint::Canvas& canvas, int firstRow, ScaleGreys greys) {
    for (int y = 0; y < canvas.height(); ++y) {
        const int row = firstRow + y;
        canvas.fillRect(0, y, scaleWidthAt(row), 1, greys.band);
        canvas.fillRect(0, y, tickLengthAt(row), 1, greys.ticks);
    }
}

}  // namespace vertical_speed
