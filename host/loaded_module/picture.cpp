/*
 * Turns the bytes of an 8-bit bitmap into a Picture, or into an error text for the first check
 * that fails. The header fields are read and tested first, then the palette and pixel extents, and
 * only then are colours and rows copied. Palette indices are tested last, on the copied pixels.
 */
#include "host/loaded_module/picture.h"

#include <cstring>

#include "host/module_file/byte_records.h"

namespace host {
namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::uint32_t uncompressed = 0;  // BI_RGB

}  // namespace

std::variant<Picture, std::string> decodeBitmap(int id, std::span<const std::uint8_t> bytes) {
    // Offsets and sizes in 64 bits: no field value can wrap a sum back inside the bytes.
    std::uint64_t base = 0;
    std::uint64_t bitsOffset = 0;
    if (bytes.size() >= fileHeaderSize && bytes[0] == 'B' && bytes[1] == 'M') {
        base = fileHeaderSize;
        bitsOffset = recordAt<std::uint32_t>(bytes, 10);
    }
    // With a file header the info header starts at byte 14, so at least 54 bytes are needed;
    // without one, 40.
    if (bytes.size() < base + 40) return std::string("truncated bitmap header");
    const auto info = bytes.subspan(base);
    const std::uint32_t headerSize = recordAt<std::uint32_t>(info, 0);
    if (headerSize < 40 || headerSize > info.size()) return std::string("unsupported bitmap header");
    const auto width = static_cast<std::int32_t>(recordAt<std::uint32_t>(info, 4));
    const auto height = static_cast<std::int32_t>(recordAt<std::uint32_t>(info, 8));
    const std::uint16_t bitCount = recordAt<std::uint16_t>(info, 14);
    const std::uint32_t compression = recordAt<std::uint32_t>(info, 16);
    std::uint32_t colours = recordAt<std::uint32_t>(info, 32);

    if (bitCount != 8) return std::to_string(bitCount) + " bits per pixel, not 8";
    if (compression != uncompressed) return std::string("compressed, not uncompressed");
    // These limits also keep -height below from overflowing, since the lowest 32-bit value is
    // refused here.
    if (width <= 0 || height == 0 || width > 4096 || height > 4096 || height < -4096)
        return "bad size " + std::to_string(width) + "x" + std::to_string(height);
    // Zero stands for a full palette; a larger count would write past the 256 entries of
    // Picture::palette.
    if (colours == 0) colours = 256;
    if (colours > 256) return std::string("more than 256 palette entries");

    const std::uint64_t paletteAt = base + headerSize;
    if (paletteAt + colours * 4 > bytes.size()) return std::string("truncated palette");
    const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
    // Rows are padded to a multiple of four bytes: width 5 gives a stride of 8.
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    const std::uint64_t pixelsAt = bitsOffset != 0 ? bitsOffset : paletteAt + colours * 4;
    if (pixelsAt + std::uint64_t{stride} * rows > bytes.size())
        return bitsOffset != 0 ? "the pixel rows at byte " + std::to_string(bitsOffset) + " lie past the end"
                               : std::string("truncated pixel rows");

    Picture picture;
    picture.id = id;
    picture.width = width;
    picture.height = static_cast<int>(rows);
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::size_t at = paletteAt + i * 4;
        // Palette entries are stored as blue, green, red and an unused byte.
        picture.palette[i] = Colour{bytes[at + 2], bytes[at + 1], bytes[at]};
    }
    picture.pixels.resize(static_cast<std::size_t>(width) * rows);
    for (std::size_t row = 0; row < rows; ++row) {
        // With three bottom-up rows, picture row 0 comes from source row 2.
        const std::size_t sourceRow = height < 0 ? row : rows - 1 - row;  // bottom-up unless height < 0
        std::memcpy(&picture.pixels[row * width], &bytes[pixelsAt + sourceRow * stride],
                    static_cast<std::size_t>(width));
    }
    // Unfilled palette entries stay black, which would show as transparent.
    for (const std::uint8_t index : picture.pixels)
        if (index >= colours) return "pixel index " + std::to_string(index) + " beyond the palette";
    return picture;
}

}  // namespace host
