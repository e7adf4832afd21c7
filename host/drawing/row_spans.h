// Per canvas row, the columns that a drawing may change: the part of a
// frame that is repainted, or the pixels that one element can reach. Each
// row holds one span, the hull of everything added to it.
#pragma once

#include <algorithm>
#include <vector>

namespace host {

// Canvas columns [x0, x1).
struct Span {
    int x0 = 0;
    int x1 = 0;
    bool empty() const { return x1 <= x0; }
};

inline Span intersect(Span a, Span b) { return {std::max(a.x0, b.x0), std::min(a.x1, b.x1)}; }

class RowSpans {
public:
    // Nothing, on a canvas of this size.
    void reset(int width, int height);
    // Every row from wall to wall.
    void addWhole();
    // Clipped to the canvas; widens the row's span to hold it.
    void add(int y, Span span) {
        span = intersect(span, Span{0, width_});
        if (y < 0 || y >= height_ || span.empty()) return;
        Span& row = rows_[static_cast<std::size_t>(y)];
        row = row.empty() ? span : Span{std::min(row.x0, span.x0), std::max(row.x1, span.x1)};
        first_ = std::min(first_, y);
        end_ = std::max(end_, y + 1);
    }

    // The same span in every row of [y0, y1), or each row's own span,
    // rows[y - y0]: as add() row by row.
    void addBlock(int y0, int y1, Span span);
    void addRows(int y0, int y1, const Span* rows);

    int width() const { return width_; }
    int height() const { return height_; }
    // The rows that hold anything: [firstRow, endRow).
    int firstRow() const { return first_; }
    int endRow() const { return end_; }
    bool empty() const { return end_ <= first_; }
    Span at(int y) const { return rows_[static_cast<std::size_t>(y)]; }
    long long pixels() const;

private:
    int width_ = 0;
    int height_ = 0;
    int first_ = 0;
    int end_ = 0;
    std::vector<Span> rows_;
};

}  // namespace host
