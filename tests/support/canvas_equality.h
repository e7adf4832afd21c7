// Whether two of the host's canvases hold the same picture in the same
// place, and where they first part: what the tests that hold one drawing
// to another compare.
#pragma once

#include <cstdio>
#include <string>

#include "host/drawing/canvas.h"

namespace canvas_equality {

// Empty when the two are the same; else what first differs, as "gauge
// point x,y: 0xRRGGBB where the other has 0xRRGGBB".
inline std::string firstDifference(const host::Canvas& a, const host::Canvas& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.originX() != b.originX() ||
        a.originY() != b.originY()) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "canvases of other sizes or places: %dx%d at %d,%d and %dx%d at %d,%d", a.width(),
                      a.height(), a.originX(), a.originY(), b.width(), b.height(), b.originX(), b.originY());
        return text;
    }
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.row(y)[x] != b.row(y)[x]) {
                char text[96];
                std::snprintf(text, sizeof text, "gauge point %d,%d: 0x%06X where the other has 0x%06X",
                              x + a.originX(), y + a.originY(), a.row(y)[x], b.row(y)[x]);
                return text;
            }
    return {};
}

inline bool sameCanvas(const host::Canvas& a, const host::Canvas& b) { return firstDifference(a, b).empty(); }

}  // namespace canvas_equality
