// Reads back the 8-bit bitmaps that the picture programs write, on its own
// terms, so the tests check the files rather than the writer against itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "paint_canvas.h"

namespace paint_test {

struct DecodedBitmap {
    std::uint32_t fileSize;
    std::uint32_t bitsOffset;
    std::uint32_t infoSize;
    std::int32_t width;
    std::int32_t height;  // positive: rows stored bottom-up
    std::uint16_t planes;
    std::uint16_t bitsPerPixel;
    std::uint32_t compression;
    std::uint32_t imageSize;
    std::uint32_t coloursUsed;
    std::vector<paint::Rgb> palette;
    std::vector<std::uint8_t> indexes;  // top row first, no padding
    paint::Canvas canvas;
};

// Throws std::runtime_error if the bytes are not such a bitmap.
DecodedBitmap decodeBitmap(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::filesystem::path& path);

}  // namespace paint_test
