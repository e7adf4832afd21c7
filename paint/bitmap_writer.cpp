/*
 * Turns a canvas into an uncompressed 8-bit bitmap, in memory or on disk. One pass over the pixels
 * builds the palette and the rows of palette indices together; the headers are written after it,
 * since the sizes in them depend on the rows. Too many colours or a failed write throws
 * std::runtime_error.
 */
#include "bitmap_writer.h"

#include <fstream>
#include <map>
#include <stdexcept>
#include <tuple>

namespace paint {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, so the bytes are little-endian on any host: 1078 (0x436) becomes 36 04 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

constexpr std::size_t paletteEntries = 256;

struct RgbOrder {
    bool operator()(const Rgb& a, const Rgb& b) const {
        return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
    }
};

}  // namespace

std::vector<std::uint8_t> encodeBitmap(const Canvas& canvas) {
    // The transparent colour holds index 0 whether used or not, which leaves 255 entries for
    // others.
    std::vector<Rgb> palette{transparent};
    std::map<Rgb, std::uint8_t, RgbOrder> indexOf{{transparent, 0}};
    // Rows are padded to a multiple of four bytes: width 5 gives (5 + 3) / 4 * 4 = 8, three of
    // them padding.
    const int stride = (canvas.width() + 3) / 4 * 4;
    std::vector<std::uint8_t> rows;
    rows.reserve(static_cast<std::size_t>(stride) * canvas.height());
    // Bottom row first, as a bitmap with a positive height stores them.
    for (int y = canvas.height() - 1; y >= 0; --y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const Rgb colour = canvas.get(x, y);
            auto found = indexOf.find(colour);
            if (found == indexOf.end()) {
                // Tested before adding, so a new index is at most 255 and fits its byte.
                if (palette.size() == paletteEntries)
                    throw std::runtime_error("picture uses more than 256 colours");
                found = indexOf.emplace(colour, static_cast<std::uint8_t>(palette.size())).first;
                palette.push_back(colour);
            }
            rows.push_back(found->second);
        }
        rows.resize(rows.size() + (stride - canvas.width()), 0);
    }

    // Every bitmap carries a full palette: some loaders take an 8-bit bitmap
    // to have 256 entries and look for the pixels after them. The entries
    // the picture does not use are black.
    palette.resize(paletteEntries, transparent);

    constexpr std::uint32_t fileHeaderSize = 14;
    constexpr std::uint32_t infoHeaderSize = 40;
    const auto paletteSize = static_cast<std::uint32_t>(palette.size() * 4);
    // With the full palette this is 14 + 40 + 1024 = 1078 for every picture.
    const std::uint32_t bitsOffset = fileHeaderSize + infoHeaderSize + paletteSize;

    std::vector<std::uint8_t> out;
    out.reserve(bitsOffset + rows.size());
    out.push_back('B');
    out.push_back('M');
    put32(out, bitsOffset + static_cast<std::uint32_t>(rows.size()));
    put32(out, 0);
    put32(out, bitsOffset);
    put32(out, infoHeaderSize);
    put32(out, static_cast<std::uint32_t>(canvas.width()));
    put32(out, static_cast<std::uint32_t>(canvas.height()));
    put16(out, 1);  // planes
    put16(out, 8);  // bits per pixel
    put32(out, 0);  // BI_RGB: uncompressed
    put32(out, static_cast<std::uint32_t>(rows.size()));
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, static_cast<std::uint32_t>(palette.size()));
    put32(out, 0);  // all colours are important
    for (const Rgb& colour : palette) {
        out.push_back(colour.b);
        out.push_back(colour.g);
        out.push_back(colour.r);
        out.push_back(0);
    }
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

void writeBitmap(const std::filesystem::path& path, const Canvas& canvas) {
    // Encoded before the file is opened, so a picture with too many colours throws without
    // truncating an existing file.
    const auto bytes = encodeBitmap(canvas);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace paint
