// The twelve bitmap ids of the system display (picture k of an element is its
// id + 3k). The records name them, the pictures program draws them, and the
// build lists in the module's resources what that program drew.
#pragma once

namespace system_display {

inline constexpr int backgroundId = 255;
inline constexpr int wheelPageFirstId = 4096;
inline constexpr int wheelPagePictureCount = 7;
inline constexpr int idStep = 3;
inline constexpr int cruisePageId = 4352;
inline constexpr int spoilerArrowsId = 4368;
inline constexpr int enginePageId = 4384;
inline constexpr int doorPageId = 4400;

}  // namespace system_display
