/*
 * Gathers the pixels that changed items can touch into parts to repaint. reset() sets the canvas
 * size and drops the old parts, so it has to come before the first add of a drawing. add() and
 * addWhole() both go through partFor(), which picks or opens a part and widens its bounding box;
 * they then mark the rows in that part's spans.
 */
#include "damage.h"

#include <algorithm>

namespace host {
namespace {

// Changes closer than this share a part: repainting the gap costs less
// than painting the items over both once more.
constexpr int nearby = 8;

Bounds hull(Bounds a, Bounds b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

long long areaOf(Bounds b) { return static_cast<long long>(b.x1 - b.x0) * (b.y1 - b.y0); }

// A gap of up to 7 pixels counts as near: an x1 of 10 and an x0 of 17 pass, 18 does not.
bool near(Bounds a, Bounds b) {
    return a.x0 < b.x1 + nearby && b.x0 < a.x1 + nearby && a.y0 < b.y1 + nearby && b.y0 < a.y1 + nearby;
}

}  // namespace

void Damage::reset(int width, int height) {
    width_ = width;
    height_ = height;
    count_ = 0;
}

RowSpans& Damage::partFor(Bounds area) {
    std::size_t chosen = count_;
    for (std::size_t i = 0; i < count_ && chosen == count_; ++i)
        if (near(boxes_[i], area)) chosen = i;
    // With no part left to open, the area joins the one whose box grows by the fewest pixels,
    // however far away it lies.
    if (chosen == count_ && count_ == mostParts) {
        // The part that grows least.
        long long least = -1;
        for (std::size_t i = 0; i < count_; ++i) {
            const long long growth = areaOf(hull(boxes_[i], area)) - areaOf(boxes_[i]);
            if (least < 0 || growth < least) {
                least = growth;
                chosen = i;
            }
        }
    }
    if (chosen == count_) {
        // reset() leaves old entries in the vectors, so one is added only when none is left over,
        // and a reused part is cleared for the present canvas size.
        if (parts_.size() == count_) {
            parts_.emplace_back();
            boxes_.emplace_back();
        }
        parts_[count_].reset(width_, height_);
        boxes_[count_] = area;
        ++count_;
    }
    boxes_[chosen] = hull(boxes_[chosen], area);
    return parts_[chosen];
}

void Damage::addWhole() {
    RowSpans& part = partFor(Bounds{0, 0, width_, height_});
    part.addWhole();
}

void Damage::add(const DrawnItem& item) {
    const Bounds area = item.area();
    if (area.empty()) return;
    RowSpans& part = partFor(area);
    if (item.isPicture() && item.placed.way == PlacedPicture::Way::turned)
        part.addRows(area.y0, area.y1, item.placed.turned.rows.data());
    else
        part.addBlock(area.y0, area.y1, Span{area.x0, area.x1});
}

long long Damage::pixels() const {
    long long sum = 0;
    for (std::size_t i = 0; i < count_; ++i) sum += parts_[i].pixels();
    return sum;
}

}  // namespace host
