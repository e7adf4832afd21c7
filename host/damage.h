// The parts of a canvas that a drawing repaints: a few clusters, each the
// per-row hull of changes that lie near one another, so that two changes
// far apart do not repaint the canvas between them. Clusters may overlap:
// each is repainted whole in turn, which leaves every pixel of it as a
// whole drawing would, whatever it held before.
#pragma once

#include <vector>

#include "drawn_item.h"
#include "pixel_geometry.h"
#include "row_spans.h"

namespace host {

class Damage {
public:
    // Nothing, on a canvas of this size.
    void reset(int width, int height);
    // The whole canvas, as one part.
    void addWhole();
    // The pixels the item can change.
    void add(const DrawnItem& item);

    std::size_t partCount() const { return count_; }
    const RowSpans& part(std::size_t i) const { return parts_[i]; }
    // The pixels of every part, those where parts overlap once for each.
    long long pixels() const;

private:
    // Measured on the navigation display: with more parts, the items where
    // parts overlap are painted once for each, which cost more than the
    // gaps saved; the parts stay for gauges whose changes lie apart.
    static constexpr std::size_t mostParts = 1;
    RowSpans& partFor(Bounds area);
    int width_ = 0;
    int height_ = 0;
    std::size_t count_ = 0;
    std::vector<RowSpans> parts_;
    std::vector<Bounds> boxes_;  // each part's bounding box
};

}  // namespace host
