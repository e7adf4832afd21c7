// A polyline written out in place, for pictures drawn as a few strokes.
#pragma once

#include <initializer_list>
#include <span>

#include "paint_canvas.h"
#include "shapes.h"

namespace navigation_display {

inline void stroke(paint::Canvas& canvas, std::initializer_list<paint::Point> points, paint::Rgb colour) {
    paint::drawPolyline(canvas, std::span<const paint::Point>(points.begin(), points.size()), colour);
}

}  // namespace navigation_display
