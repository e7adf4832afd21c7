// Drawing the twelve bitmaps of the system display.
#pragma once

#include <vector>

#include "paint_canvas.h"
#include "picture_folder.h"
#include "system_display_pictures.h"

namespace system_display {

// The spoiler arrows picture covers these screen rows of the wheel page.
inline constexpr int spoilerArrowsTop = 126;
inline constexpr int spoilerArrowsHeight = 40;

// Black that covers the panel behind the screen.
paint::Canvas paintBackground();
// The spoiler marks with an arrow on each; transparent elsewhere, so the
// wheel page shows through.
paint::Canvas paintSpoilerArrows();

// In id order.
std::vector<paint::NumberedPicture> paintAllPictures();

}  // namespace system_display
