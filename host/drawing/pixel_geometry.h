// Points and rectangles of pixels, on the gauge or on a canvas.
#pragma once

namespace host {

struct Point {
    int x = 0;
    int y = 0;
};

// A rectangle of pixels.
struct Bounds {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;  // exclusive
    int y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

}  // namespace host
