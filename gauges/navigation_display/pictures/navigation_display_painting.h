// Drawing the 68 bitmaps of the navigation display.
#pragma once

#include <vector>

#include "navigation_display_pictures.h"
#include "paint_canvas.h"
#include "picture_folder.h"

namespace navigation_display {

// In id order.
std::vector<paint::NumberedPicture> paintAllPictures();

}  // namespace navigation_display
