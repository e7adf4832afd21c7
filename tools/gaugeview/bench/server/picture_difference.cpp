/*
 * Rewrites a copy of the new picture in place, counting as it goes, so neither input changes.
 */
#include "picture_difference.h"

namespace gaugeview {
namespace {

// Dimming leaves at most 0x7F per channel, so an unchanged magenta pixel becomes 0x7F007F, never
// this.
constexpr std::uint32_t marked = 0xFF00FF;

// Half as bright, so that the marks stand out.
std::uint32_t dimmed(std::uint32_t pixel) { return (pixel >> 1) & 0x7F7F7F; }

}  // namespace

PictureDifference differenceOf(const host::Canvas& kept, const host::Canvas& now) {
    PictureDifference difference{now.copy(), 0};
    const bool comparable = kept.width() == now.width() && kept.height() == now.height() &&
                            kept.originX() == now.originX() && kept.originY() == now.originY();
    for (int y = 0; y < now.height(); ++y) {
        std::uint32_t* row = difference.picture.row(y);
        // Null marks the whole row and keeps a smaller kept picture from being read out of bounds.
        const std::uint32_t* before = comparable ? kept.row(y) : nullptr;
        for (int x = 0; x < now.width(); ++x) {
            // row[x] still holds the new pixel here.
            const bool differs = before == nullptr || before[x] != row[x];
            difference.count += differs;
            row[x] = differs ? marked : dimmed(row[x]);
        }
    }
    return difference;
}

}  // namespace gaugeview
