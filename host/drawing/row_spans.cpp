/*
 * Keeps one span of columns per canvas row and widens it as blocks and rows are added, clipped to
 * the canvas width. The row range first_ to end_ widens alongside, so readers can skip rows
 * outside it. reset must size the rows before anything is added.
 */
#include "host/drawing/row_spans.h"

namespace host {

void RowSpans::reset(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    rows_.assign(static_cast<std::size_t>(height_), Span{});
    // An inverted range, height to 0, reads as empty and lets the first min and max set both ends.
    first_ = height_;
    end_ = 0;
}

void RowSpans::addWhole() {
    std::fill(rows_.begin(), rows_.end(), Span{0, width_});
    first_ = 0;
    end_ = width_ > 0 ? height_ : 0;
}

void RowSpans::addBlock(int y0, int y1, Span span) {
    span = intersect(span, Span{0, width_});
    y0 = std::max(y0, 0);
    y1 = std::min(y1, height_);
    if (span.empty() || y1 <= y0) return;
    for (int y = y0; y < y1; ++y) {
        Span& row = rows_[static_cast<std::size_t>(y)];
        // The hull takes in the gap: [2,5) joined with [10,12) gives [2,12).
        row = row.empty() ? span : Span{std::min(row.x0, span.x0), std::max(row.x1, span.x1)};
    }
    first_ = std::min(first_, y0);
    end_ = std::max(end_, y1);
}

void RowSpans::addRows(int y0, int y1, const Span* rows) {
    const int from = std::max(y0, 0), to = std::min(y1, height_);
    int firstHeld = to, endHeld = from;
    for (int y = from; y < to; ++y) {
        // Indexed from the unclipped y0: with y0 = -3, canvas row 0 takes rows[3].
        const Span span = intersect(rows[y - y0], Span{0, width_});
        if (span.empty()) continue;
        Span& row = rows_[static_cast<std::size_t>(y)];
        row = row.empty() ? span : Span{std::min(row.x0, span.x0), std::max(row.x1, span.x1)};
        firstHeld = std::min(firstHeld, y);
        endHeld = y + 1;
    }
    if (endHeld <= firstHeld) return;
    first_ = std::min(first_, firstHeld);
    end_ = std::max(end_, endHeld);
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
