// The colours of the system display, as an ECAM page uses them: white for
// titles, labels and outlines, green for values and normal states, amber for
// cautions and missing data, cyan for units, red for warnings.
#pragma once

#include "paint_canvas.h"

namespace system_display {

inline constexpr paint::Rgb white{255, 255, 255};
inline constexpr paint::Rgb green{0, 232, 0};
inline constexpr paint::Rgb amber{255, 160, 0};
inline constexpr paint::Rgb cyan{0, 216, 255};
inline constexpr paint::Rgb red{255, 32, 32};

}  // namespace system_display
