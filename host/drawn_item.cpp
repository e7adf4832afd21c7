/*
 * Turns the differences between two lists of drawn items into canvas spans to repaint, walking
 * both lists once, side by side.
 */
#include "drawn_item.h"

namespace host {

void addArea(RowSpans& damage, const DrawnItem& item) {
    const Bounds area = item.area();
    if (area.empty()) return;
    for (int y = area.y0; y < area.y1; ++y) damage.add(y, item.at(y));
}

void addDifferences(RowSpans& damage, const DrawnItems& before, const DrawnItems& after) {
    const DrawnItem* old = before.begin();
    const DrawnItem* now = after.begin();
    while (old != before.end() || now != after.end()) {
        // Both lists must ascend by element: from {1, 3} to {1, 4}, 1 is compared, 3 removed, 4
        // added.
        if (now == after.end() || (old != before.end() && old->element < now->element)) {
            addArea(damage, *old++);  // no longer drawn
        } else if (old == before.end() || now->element < old->element) {
            addArea(damage, *now++);  // drawn anew
        } else {
            if (!old->sameAs(*now)) {
                // Both areas count: the old one must lose the item's pixels, the new one gain
                // them.
                addArea(damage, *old);
                addArea(damage, *now);
            }
            ++old;
            ++now;
        }
    }
}

}  // namespace host
