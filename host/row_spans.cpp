/*
 * Keeps one horizontal span for each row and the range of rows in use, so that counting pixels can
 * pass over the rest.
 */
#include "row_spans.h"

namespace host {

void RowSpans::reset(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    rows_.assign(static_cast<std::size_t>(height_), Span{});
    // first_ at the bottom and end_ at zero make the range empty.
    first_ = height_;
    end_ = 0;
}

void RowSpans::addWhole() {
    std::fill(rows_.begin(), rows_.end(), Span{0, width_});
    first_ = 0;
    end_ = width_ > 0 ? height_ : 0;
}

long long RowSpans::pixels() const {
    long long sum = 0;
    for (int y = first_; y < end_; ++y) {
        const Span row = at(y);
        if (!row.empty()) sum += row.x1 - row.x0;
    }
    return sum;
}

}  // namespace host
