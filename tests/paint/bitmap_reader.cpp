/*
 * Decodes an 8-bit uncompressed bitmap into its header fields, palette, colour indexes and a
 * canvas, and throws at the first thing that does not fit. The header is checked before the
 * palette is read, and the palette before the pixels, because each pixel is looked up in it. Bytes
 * can come straight from an encoder or from disk through readFile; no state is kept between calls.
 */
#include "bitmap_reader.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace paint_test {
namespace {

// The low byte comes first: 0x36, 0x04 gives 0x0436, or 1078.
std::uint32_t get16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    if (at + 2 > bytes.size()) throw std::runtime_error("bitmap cut short");
    return bytes[at] | bytes[at + 1] << 8;
}

std::uint32_t get32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return get16(bytes, at) | get16(bytes, at + 2) << 16;
}

}  // namespace

DecodedBitmap decodeBitmap(const std::vector<std::uint8_t>& bytes) {
    // The 14-byte file header and a 40-byte info header make 54 bytes, so the fixed offsets read
    // below stay inside the data.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') throw std::runtime_error("not a bitmap");
    const auto width = static_cast<std::int32_t>(get32(bytes, 18));
    const auto height = static_cast<std::int32_t>(get32(bytes, 22));
    // A negative height would mean rows stored top-down; refusing it lets the row arithmetic below
    // assume bottom-up order.
    if (width <= 0 || height <= 0) throw std::runtime_error("bitmap size not positive");
    DecodedBitmap bitmap{get32(bytes, 2),
                         get32(bytes, 10),
                         get32(bytes, 14),
                         width,
                         height,
                         static_cast<std::uint16_t>(get16(bytes, 26)),
                         static_cast<std::uint16_t>(get16(bytes, 28)),
                         get32(bytes, 30),
                         get32(bytes, 34),
                         get32(bytes, 46),
                         {},
                         {},
                         paint::Canvas(width, height)};
    if (bitmap.bitsPerPixel != 8 || bitmap.compression != 0)
        throw std::runtime_error("not 8-bit uncompressed");
    const std::size_t paletteAt = 14 + bitmap.infoSize;
    for (std::uint32_t i = 0; i < bitmap.coloursUsed; ++i) {
        const std::size_t at = paletteAt + 4 * i;
        if (at + 4 > bytes.size()) throw std::runtime_error("palette cut short");
        // An entry is stored as blue, green, red and an unused byte, so the colours are picked in
        // reverse.
        bitmap.palette.push_back({bytes[at + 2], bytes[at + 1], bytes[at]});
    }
    // Stored rows are padded to a multiple of four bytes: a width of 5 takes 8.
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    if (bitmap.bitsOffset + stride * height > bytes.size()) throw std::runtime_error("pixels cut short");
    for (int y = 0; y < height; ++y) {
        // With a height of 3, the top row, y = 0, is read from stored row 2.
        const std::size_t rowAt = bitmap.bitsOffset + stride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t index = bytes[rowAt + x];
            if (index >= bitmap.palette.size()) throw std::runtime_error("pixel outside the palette");
            bitmap.indexes.push_back(index);
            bitmap.canvas.set(x, y, bitmap.palette[index]);
        }
    }
    return bitmap;
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace paint_test
