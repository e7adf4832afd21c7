// The door page: every door of the fuselage and the crew oxygen, over the
// data strip.
#pragma once

#include "paint_canvas.h"

namespace system_display {

paint::Canvas paintDoorPage();

}  // namespace system_display
