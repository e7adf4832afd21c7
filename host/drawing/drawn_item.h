// What one drawing put on a canvas, item by item: per element (and per
// mouse-area outline) everything that decides its pixels, and where those
// pixels can lie. Two drawings whose items agree put the same pixels
// there, so a frame repaints only where the items of the canvas it draws
// into differ from its own.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/drawing/element_drawing.h"
#include "host/drawing/font_library.h"
#include "host/drawing/pixel_geometry.h"
#include "host/drawing/row_spans.h"

namespace host {

struct DrawnItem {
    enum class Kind : std::int32_t { picture = 1, needle, sprite, text, outline };

    // Everything but the text that decides the pixels; numbers by their
    // bits, so that only the same value is the same.
    struct Key {
        std::int32_t words[10]{};  // the kind first
        std::uint64_t numbers[6]{};
        const void* things[3]{};
        friend bool operator==(const Key&, const Key&) = default;
    };

    std::size_t element = 0;  // tree index; outlines follow the elements
    Key key;
    std::string text;
    // Pictures, needles and sprites: how the picture lies on the canvas.
    PlacedPicture placed;
    // Texts and outlines: the canvas pixels they can change.
    Bounds box;

    Kind kind() const { return static_cast<Kind>(key.words[0]); }
    bool sameAs(const DrawnItem& other) const {
        return element == other.element && key == other.key && text == other.text;
    }
    bool isPicture() const {
        return kind() == Kind::picture || kind() == Kind::needle || kind() == Kind::sprite;
    }
    // The rows it can change pixels in, and the columns of each.
    Bounds area() const { return isPicture() ? placed.area : box; }
    Span at(int y) const { return isPicture() ? placed.at(y) : Span{box.x0, box.x1}; }
    // Drawn by pixman over a region that cannot be painted in part.
    bool wholeOnly() const { return isPicture() && placed.way == PlacedPicture::Way::pixman; }
};

inline std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

// The items of one drawing in drawing order, kept from frame to frame so
// that their storage is reused.
struct DrawnItems {
    std::vector<DrawnItem> items;
    std::size_t count = 0;

    void clear() { count = 0; }
    DrawnItem& add() {
        if (count == items.size()) items.emplace_back();
        return items[count++];
    }
    const DrawnItem* begin() const { return items.data(); }
    const DrawnItem* end() const { return items.data() + count; }
};

// Calls `changed` with every item whose pixels the drawing of `before` and
// that of `after` may not share: the items that either has and the other
// has not the same. Both lists are in drawing order.
template <typename Changed>
void forEachDifference(const DrawnItems& before, const DrawnItems& after, Changed changed) {
    const DrawnItem* old = before.begin();
    const DrawnItem* now = after.begin();
    while (old != before.end() || now != after.end()) {
        if (now == after.end() || (old != before.end() && old->element < now->element)) {
            changed(*old++);  // no longer drawn
        } else if (old == before.end() || now->element < old->element) {
            changed(*now++);  // drawn anew
        } else {
            if (!old->sameAs(*now)) {
                changed(*old);
                changed(*now);
            }
            ++old;
            ++now;
        }
    }
}

}  // namespace host
