#include "spoilers.h"

#include <cmath>

#include "ecam_colours.h"
#include "system_display_screen.h"

namespace system_display {
namespace {

constexpr int tipRow = 146;   // outermost marks
constexpr int rootRow = 158;  // marks beside the fuselage
constexpr int tipLeft = 6;    // left column of the left wing's outermost mark
constexpr int markPitch = 16;
constexpr int marksPerWing = spoilerCount / 2;

// The arrow: a head widening by one column on each side per row, on a
// three-column shaft.
constexpr int headRows = 4;
constexpr int shaftRows = 6;
constexpr int shaftHalfWidth = 1;

}  // namespace

std::array<SpoilerMark, spoilerCount> spoilerMarks() {
    std::array<SpoilerMark, spoilerCount> marks{};
    for (int i = 0; i < marksPerWing; ++i) {
        // A parabola through the tip and root rows: flat at the root.
        const double fromRoot = double(marksPerWing - 1 - i) / (marksPerWing - 1);
        const int row = rootRow - int(std::lround((rootRow - tipRow) * fromRoot * fromRoot));
        const int left = tipLeft + i * markPitch;
        marks[i] = {left, row};
        marks[spoilerCount - 1 - i] = {screenSize - left - markWidth, row};
    }
    return marks;
}

void drawSpoilerMarks(paint::Canvas& canvas, int top) {
    for (const SpoilerMark& mark : spoilerMarks())
        canvas.fillRect(mark.left, mark.row - top, markWidth, 1, green);
}

void drawSpoilerArrows(paint::Canvas& canvas, int top) {
    for (const SpoilerMark& mark : spoilerMarks()) {
        const int centre = mark.left + markWidth / 2;
        const int base = mark.row - 1 - top;
        const int shaftTop = base - shaftRows + 1;
        canvas.fillRect(centre - shaftHalfWidth, shaftTop, 2 * shaftHalfWidth + 1, shaftRows, green);
        for (int i = 0; i < headRows; ++i)
            canvas.fillRect(centre - i, shaftTop - headRows + i, 2 * i + 1, 1, green);
    }
}

}  // namespace system_display
