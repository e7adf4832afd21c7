// The twelve bitmaps of the system display.
#pragma once

#include <vector>

#include "canvas.h"

namespace ostrel {

inline constexpr int backgroundId = 255;
inline constexpr int wheelPageFirstId = 4096;
inline constexpr int idStep = 3;
inline constexpr int cruisePageId = 4352;
inline constexpr int spoilerArrowsId = 4368;
inline constexpr int enginePageId = 4384;
inline constexpr int doorPageId = 4400;

// The spoiler arrows picture covers these screen rows of the wheel page.
inline constexpr int spoilerArrowsTop = 126;
inline constexpr int spoilerArrowsHeight = 40;

// Black that covers the panel behind the screen.
paint::Canvas paintBackground();
// The spoiler marks with an arrow on each; transparent elsewhere, so the
// wheel page shows through.
paint::Canvas paintSpoilerArrows();

struct NumberedPicture {
    int id;
    paint::Canvas picture;
};
// In id order.
std::vector<NumberedPicture> paintAllPictures();

}  // namespace ostrel
