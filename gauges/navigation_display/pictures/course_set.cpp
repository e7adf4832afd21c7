#include "course_set.h"

#include "nd_colours.h"
#include "shapes.h"

namespace navigation_display {
namespace {

using paint::Canvas;

paint::Rgb colourOf(CourseColour colour) { return colour == CourseColour::cyan ? courseCyan : courseMagenta; }

// The arrowhead widens by a column on each side per row, from the bar's
// two columns at its tip to the head's full width.
constexpr int headRows = (barHeadWidth - 2) / 2 + 1;

}  // namespace

Canvas paintCoursePointer(CourseColour colour) {
    const paint::Rgb c = colourOf(colour);
    Canvas pointer(coursePointerWidth, coursePointerHeight);
    pointer.fillRect(coursePointerColumn, 0, 2, coursePointerHeadEnd + 1, c);
    pointer.fillRect(0, coursePointerCrossbarRow, coursePointerWidth, 2, c);
    pointer.fillRect(coursePointerColumn, coursePointerTailStart, 2,
                     coursePointerHeight - coursePointerTailStart, c);
    return pointer;
}

Canvas paintDeviationBarTexture(CourseColour colour) {
    const paint::Rgb c = colourOf(colour);
    Canvas texture(barTextureSize, barTextureSize);
    texture.fillRect(barColumn, barTop, 2, barBottom - barTop + 1, c);
    // The cyan bar carries an arrowhead at its top, pointing up.
    if (colour == CourseColour::cyan)
        for (int row = 0; row < headRows; ++row)
            texture.fillRect(barColumn - row, barTop + row, 2 + 2 * row, 1, c);
    return texture;
}

Canvas paintDeviationBarWindow() {
    Canvas window(barWindowSize, barWindowSize);
    const double middle = (barWindowSize - 1) / 2.0;
    paint::fillCircle(window, {middle, middle}, barWindowSize / 2.0, windowBlack);
    return window;
}

Canvas paintDeviationScale() {
    Canvas scale(deviationScaleWidth, deviationScaleHeight);
    for (int left : deviationRingLefts) {
        scale.fillRect(left + 1, 0, 2, 1, white);
        scale.fillRect(left, 1, 1, 2, white);
        scale.fillRect(left + 3, 1, 1, 2, white);
        scale.fillRect(left + 1, 3, 2, 1, white);
    }
    return scale;
}

}  // namespace navigation_display
