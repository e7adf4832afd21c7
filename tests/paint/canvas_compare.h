// Canvas helpers shared by the paint tests.
#pragma once

#include <ostream>
#include <set>
#include <tuple>

#include "paint_canvas.h"

namespace paint {

// The casts make each channel print as a number; a byte-sized channel would come out as a
// character.
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ')';
}

// Orders by red, then green, then blue. std::set<Rgb> needs a strict order to sort and to
// recognise duplicates.
inline bool operator<(const Rgb& a, const Rgb& b) {
    return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
}

}  // namespace paint

namespace paint_test {

inline std::set<paint::Rgb> coloursOf(const paint::Canvas& canvas) {
    std::set<paint::Rgb> colours;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) colours.insert(canvas.get(x, y));
    return colours;
}

inline bool sameCanvas(const paint::Canvas& a, const paint::Canvas& b) {
    // Comes first so that the loops, which run over a's size, ask b only for pixels it has.
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!(a.get(x, y) == b.get(x, y))) return false;
    return true;
}

}  // namespace paint_test
