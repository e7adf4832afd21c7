// A module's bitmap as the host holds it: 8-bit indices, rows top-down, and
// the bitmap's own palette.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace host {

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

struct Picture {
    int id = 0;
    int width = 0;
    int height = 0;
    std::array<Colour, 256> palette{};
    std::vector<std::uint8_t> pixels;  // width * height, row 0 at the top

    Colour at(int x, int y) const { return palette[pixels[static_cast<std::size_t>(y) * width + x]]; }
    // Pure black lets what lies beneath show through.
    bool transparentAt(int x, int y) const { return at(x, y) == Colour{}; }
};

// Decodes a bitmap resource (a BITMAPINFOHEADER, its palette and the rows)
// or a bitmap file (the same after a BITMAPFILEHEADER). Only 8 bits per
// pixel, uncompressed, is a panel picture; anything else is an error text.
std::variant<Picture, std::string> decodeBitmap(int id, std::span<const std::uint8_t> bytes);

}  // namespace host
