// The vertical speed as the scale reads it from the simulator: token 65, in
// 1/256 metre per second, positive in a climb.
#pragma once

#include <cmath>

namespace vertical_speed {

inline constexpr int verticalSpeedToken = 65;

// 60 / 0.3048 / 256: from 1/256 m/s to ft/min.
inline constexpr double feetPerMinutePerUnit = 0.7689468503937007;
static_assert(feetPerMinutePerUnit == 60.0 / 0.3048 / 256.0);

// Whole feet per minute, truncated toward zero; kept as a double so that a
// value the simulator cannot mean (infinite, not a number) stays harmless.
inline double feetPerMinute(double value) { return std::trunc(value * feetPerMinutePerUnit); }

// Whole hundreds of feet per minute: the upper readouts count a climb, the
// lower ones a descent.
inline double climbHundreds(double value) { return std::trunc(value * feetPerMinutePerUnit * 0.01); }
inline double descentHundreds(double value) { return std::trunc(value * feetPerMinutePerUnit * -0.01); }

}  // namespace vertical_speed
