// The pixels of a canvas that a drawing repaints: per row, the hull of the
// changes that reach it, so that a change repaints only the rows and
// columns it can touch. (Several separate regions were measured on the
// navigation display and cost more: the items where they overlap are
// painted once for each, which outweighed the gaps saved.)
#pragma once

#include "host/drawing/drawn_item.h"
#include "host/drawing/pixel_geometry.h"
#include "host/drawing/row_spans.h"

namespace host {

class Damage {
public:
    // Nothing, on a canvas of this size.
    void reset(int width, int height);
    // The whole canvas.
    void addWhole();
    // The pixels the item can change.
    void add(const DrawnItem& item);

    const RowSpans& spans() const { return spans_; }
    long long pixels() const { return spans_.pixels(); }

private:
    RowSpans spans_;
};

}  // namespace host
