// The navigation display's screen as the pictures make it up in each mode,
// for the contact sheet: each picture laid where its element places it, in
// drawing order, needles turned by nearest neighbour.
#pragma once

#include <map>

#include "paint_canvas.h"

namespace navigation_display {

using PicturesById = std::map<int, paint::Canvas>;

// Arc mode at heading 360: the screen, the arc overlay, the eight heading
// labels then in their windows, the corner masks over them, and two
// bearing marks.
paint::Canvas composeArcMode(const PicturesById& pictures);

// Rose mode at heading 360: the screen, the compass card, the cyan course
// pointer at course 0 with the deviation scale, the two bearing pointers
// and the aircraft symbol.
paint::Canvas composeRoseMode(const PicturesById& pictures);

}  // namespace navigation_display
