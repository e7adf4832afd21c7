// The knobs beside the screen, under the three mouse areas: the two source
// selectors, each a lever on a pivot with a round brown knob at its end,
// and the mode knob, a grey disc with a groove across it.
#pragma once

#include "paint_canvas.h"

namespace navigation_display {

inline constexpr int selectorKnobWidth = 21;
inline constexpr int selectorKnobHeight = 11;
inline constexpr int modeKnobWidth = 25;
inline constexpr int modeKnobHeight = 24;

enum class Lever { left, right };
paint::Canvas paintSelectorKnob(Lever lever);
paint::Canvas paintModeKnob();

}  // namespace navigation_display
