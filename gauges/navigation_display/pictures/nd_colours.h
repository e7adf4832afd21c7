// The colours of the navigation display's pictures, each an exact colour so
// that every picture keeps a small palette.
#pragma once

#include "paint_canvas.h"

namespace navigation_display {

// The screen, the arc overlay and the corner masks cover with the painting library's
// near-black; the deviation bars' windows with a darker one of their own.
inline constexpr paint::Rgb screenBlack = paint::opaqueBlack;
inline constexpr paint::Rgb windowBlack{1, 1, 1};

inline constexpr paint::Rgb white{255, 255, 255};
inline constexpr paint::Rgb aircraftYellow{252, 252, 0};
inline constexpr paint::Rgb adfGreen{64, 255, 64};
inline constexpr paint::Rgb digitGreen{0, 255, 0};
inline constexpr paint::Rgb windGreen{60, 252, 60};
inline constexpr paint::Rgb courseCyan{0, 255, 255};
inline constexpr paint::Rgb courseMagenta{255, 0, 255};
inline constexpr paint::Rgb cardGrey{224, 224, 224};

// The knobs beside the screen.
inline constexpr paint::Rgb knobBrown{140, 82, 36};
inline constexpr paint::Rgb knobHighlight{204, 140, 76};
inline constexpr paint::Rgb leverGrey{176, 176, 176};
inline constexpr paint::Rgb pivotGrey{112, 112, 112};
inline constexpr paint::Rgb modeKnobRim{136, 136, 136};
inline constexpr paint::Rgb modeKnobFace{204, 204, 204};
inline constexpr paint::Rgb modeKnobGroove{56, 56, 56};

}  // namespace navigation_display
