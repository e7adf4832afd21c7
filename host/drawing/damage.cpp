/*
 * Folds drawn items into one span per row: a turned picture brings its own span for each row, all
 * others the columns of their bounding rectangle.
 */
#include "host/drawing/damage.h"

namespace host {

void Damage::reset(int width, int height) { spans_.reset(width, height); }

void Damage::addWhole() { spans_.addWhole(); }

void Damage::add(const DrawnItem& item) {
    const Bounds area = item.area();
    if (area.empty()) return;
    if (item.isPicture() && item.placed.way == PlacedPicture::Way::turned)
        spans_.addRows(area.y0, area.y1, item.placed.turned.rows.data());
    else
        spans_.addBlock(area.y0, area.y1, Span{area.x0, area.x1});
}

}  // namespace host
