// The system display's screen: a square of 189 pixels, drawn over an
// all-black background picture.
#pragma once

namespace system_display {

inline constexpr int screenSize = 189;
inline constexpr int screenCentre = screenSize / 2;  // column 94

}  // namespace system_display
