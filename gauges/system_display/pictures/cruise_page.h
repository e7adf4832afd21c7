// The cruise page: engine consumables and vibrations, cabin pressure and
// cabin temperatures, over the data strip.
#pragma once

#include "paint_canvas.h"

namespace system_display {

paint::Canvas paintCruisePage();

}  // namespace system_display
