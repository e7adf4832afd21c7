// Rose mode's course set: the course pointer with a gap in its middle, the
// deviation bar that slides in that gap (a texture the host shifts and
// turns, seen through a round window), and the deviation scale of four dots
// across the course line. The pointer and the bar come in cyan and magenta.
#pragma once

#include "paint_canvas.h"

namespace navigation_display {

enum class CourseColour { cyan, magenta };

inline constexpr int coursePointerWidth = 26;
inline constexpr int coursePointerHeight = 125;
// The line is two columns wide; the pointer turns about (12, 62), in the
// middle of the gap.
inline constexpr int coursePointerColumn = 12;
inline constexpr int coursePointerHeadEnd = 43;
inline constexpr int coursePointerTailStart = 82;
inline constexpr int coursePointerCrossbarRow = 22;  // and the row below
paint::Canvas paintCoursePointer(CourseColour colour);

// The bar is drawn upright through the texture's centre, as tall as the
// course pointer's gap.
inline constexpr int barTextureSize = 256;
inline constexpr int barColumn = 127;  // and the column to its right
inline constexpr int barTop = 110;
inline constexpr int barBottom = 146;
inline constexpr int barHeadWidth = 20;  // the cyan bar's arrowhead
paint::Canvas paintDeviationBarTexture(CourseColour colour);

inline constexpr int barWindowSize = 123;
paint::Canvas paintDeviationBarWindow();

inline constexpr int deviationScaleWidth = 63;
inline constexpr int deviationScaleHeight = 4;
// The left columns of the four rings, each four pixels across.
inline constexpr int deviationRingLefts[] = {0, 15, 44, 59};
paint::Canvas paintDeviationScale();

}  // namespace navigation_display
