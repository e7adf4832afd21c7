// The engine page: fuel used, oil quantity and pressure dials, oil and
// nacelle temperatures and vibrations, over the data strip.
#pragma once

#include "paint_canvas.h"

namespace system_display {

paint::Canvas paintEnginePage();

}  // namespace system_display
