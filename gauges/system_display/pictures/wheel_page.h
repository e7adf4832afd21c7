// The wheel page: gears and doors, brake readouts, wheels with their
// brake temperatures and the spoiler marks, over the data strip.
#pragma once

#include "paint_canvas.h"

namespace system_display {

inline constexpr int wheelPictureCount = 7;

// Picture k (0 to 6) of the wheel page icon.
paint::Canvas paintWheelPage(int picture);

}  // namespace system_display
