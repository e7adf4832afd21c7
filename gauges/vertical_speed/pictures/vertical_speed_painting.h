// Drawing the 57 bitmaps of the vertical speed scale: the background and the
// 28 pictures of each pointer half.
#pragma once

#include <vector>

#include "paint_canvas.h"
#include "picture_folder.h"
#include "pointer_bands.h"
#include "vertical_speed_pictures.h"

namespace vertical_speed {

inline constexpr int pointerPictureHeight = 59;

inline constexpr paint::Rgb pointerGreen{60, 252, 60};
// The few pixels of a sloping pointer that lie furthest from the ideal line.
inline constexpr paint::Rgb pointerEdgeGreen{55, 231, 55};
inline constexpr paint::Rgb pointerAmber{224, 112, 0};

// The upper picture shows gauge rows 1 to 59, the lower one rows 59 to 117.
inline constexpr int upperFirstRow = 1;
inline constexpr int lowerFirstRow = zeroRow;

// The black plate behind the printed number, across the strip.
inline constexpr int numberPlateHeight = 9;

paint::Canvas paintBackground();
paint::Canvas paintUpperPointer(int picture);
paint::Canvas paintLowerPointer(int picture);

// Background first, then upper pictures 0..27, then lower pictures 0..27.
std::vector<paint::NumberedPicture> paintAllPictures();

}  // namespace vertical_speed
