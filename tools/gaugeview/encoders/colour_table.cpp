/*
 * Numbers distinct colours in the order they come, through a hash table with linear probing that
 * adding, looking up and renumbering share.
 */
#include "colour_table.h"

#include <algorithm>

namespace gaugeview {

std::size_t ColourTable::find(std::uint32_t colour) const {
    // Colour 1 starts at slot 55. The search ends, as at most 256 of the 512 slots fill.
    std::size_t slot = (colour * 2654435761u >> 16) % slotCount;
    while (slots_[slot] != colour && slots_[slot] != empty) slot = (slot + 1) % slotCount;
    return slot;
}

int ColourTable::insert(std::uint32_t colour) {
    const std::size_t slot = find(colour);
    if (slots_[slot] == colour) return indexes_[slot];
    if (colours_.size() == capacity) return -1;
    slots_[slot] = colour;
    indexes_[slot] = static_cast<std::uint8_t>(colours_.size());
    colours_.push_back(colour);
    return indexes_[slot];
}

std::array<std::uint8_t, ColourTable::capacity> ColourTable::sortColours() {
    std::sort(colours_.begin(), colours_.end());
    std::array<std::uint8_t, capacity> renumbered{};
    for (std::size_t i = 0; i < colours_.size(); ++i) {
        // The slot stays where it is and still holds the old index here.
        const std::size_t slot = find(colours_[i]);
        renumbered[indexes_[slot]] = static_cast<std::uint8_t>(i);
        indexes_[slot] = static_cast<std::uint8_t>(i);
    }
    return renumbered;
}

}  // namespace gaugeview
