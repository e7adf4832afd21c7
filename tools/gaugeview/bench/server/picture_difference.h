// Two pictures of a gauge compared, as an author compares a kept state with
// now: the pixels that differ counted, and a picture that marks them.
#pragma once

#include "host/drawing/canvas.h"

namespace gaugeview {

struct PictureDifference {
    host::Canvas picture;  // `now` dimmed, each pixel that differs in magenta
    long long count = 0;   // pixels that differ
};

// Pictures of another size or place differ in every pixel of `now`.
PictureDifference differenceOf(const host::Canvas& kept, const host::Canvas& now);

}  // namespace gaugeview
