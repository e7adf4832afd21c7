// The bitmap ids of the vertical speed scale: the background and the 28
// pictures of each pointer half (picture k of a half is its first id + 3k).
// The records name them, the pictures program draws them, and the build lists
// in the module's resources what that program drew.
#pragma once

namespace vertical_speed {

inline constexpr int backgroundId = 4096;
inline constexpr int upperPointerFirstId = 8189;
inline constexpr int lowerPointerFirstId = 12285;
inline constexpr int idStep = 3;

}  // namespace vertical_speed
