// The engine page: fuel used, oil quantity and pressure dials, oil and
// nacelle temperatures and vibrations, over the data strip.
#pragma once

#include "paint_canvas.h"

namespace ostrel {

paint::Canvas paintEnginePage();

}  // namespace ostrel
