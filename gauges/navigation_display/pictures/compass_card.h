// Rose mode's compass card: a circle with ticks every 5 degrees, a label
// every 30 degrees turned to stand outward, and a dashed inner circle.
#pragma once

#include <string>

#include "paint_canvas.h"

namespace navigation_display {

inline constexpr int compassCardSize = 161;
inline constexpr int compassCardCentre = 80;  // pixel (80, 80)
inline constexpr double compassCardRadius = 64;
inline constexpr double innerCircleRadius = 33;
// Each label is turned about the centre pixel of its ink, which stands
// this far from the card's centre.
inline constexpr int cardLabelRadius = 75;

// The label of `degrees` (a multiple of 30): the tens of degrees.
std::string cardLabelText(int degrees);

paint::Canvas paintCompassCard();

}  // namespace navigation_display
