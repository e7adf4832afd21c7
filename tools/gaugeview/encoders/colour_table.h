// The distinct colours of a picture, up to the 256 that a palette holds.
// Gauge frames hold a handful of colours, so PNG and GIF frames store an
// index a pixel instead of the colour.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace gaugeview {

class ColourTable {
public:
    static constexpr int capacity = 256;

    ColourTable() { slots_.fill(empty); }

    // The index of a colour (0xRRGGBB), added if new; -1 when it is new and the table is full.
    int insert(std::uint32_t colour);
    int size() const { return static_cast<int>(colours_.size()); }
    // The colours, each at its index.
    const std::vector<std::uint32_t>& colours() const { return colours_; }
    // Renumbers the colours in ascending order, once all are added; gives
    // each colour's new index at its old one.
    std::array<std::uint8_t, capacity> sortColours();
    // The index of a colour that was added.
    std::uint8_t indexOf(std::uint32_t colour) const { return indexes_[find(colour)]; }

private:
    // Open addressing, twice the capacity so that chains stay short.
    static constexpr std::size_t slotCount = 2 * capacity;
    static constexpr std::uint32_t empty = 0xFFFFFFFFu;  // no 0xRRGGBB colour
    std::size_t find(std::uint32_t colour) const;

    std::array<std::uint32_t, slotCount> slots_;
    std::array<std::uint8_t, slotCount> indexes_{};
    std::vector<std::uint32_t> colours_;
};

}  // namespace gaugeview
