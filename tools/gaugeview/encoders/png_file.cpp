/*
 * Builds a PNG in memory and writes finished bytes to a file. encodePng first tries to express the
 * canvas as palette indexes, whose number of colours sets the bit depth, and falls back to RGB
 * when the palette overflows. Either way the result is one buffer of enlarged scanlines, each
 * behind its filter byte, which is compressed as a single zlib stream and wrapped in chunks. Rows
 * equal to the one above and the copies made by enlarging are duplicated with memcpy rather than
 * worked out again.
 */
#include "png_file.h"

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "colour_table.h"

namespace gaugeview {
namespace {

constexpr std::uint32_t colourMask = 0xFFFFFF;  // the canvas's unused byte

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// libdeflate at its fastest level: its files are already smaller than
// zlib's level 6 made them (the palette does most of the work), and a
// higher level costs more time than a frame of the flight takes to draw.
// A compressor is costly to set up, so each thread keeps one.
libdeflate_compressor* compressor() {
    // A compressor must not be used by two threads at once; this one is freed when its thread
    // ends. After a failed allocation it stays null, so the next call tries again.
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> fastest;
    if (!fastest) fastest.reset(libdeflate_alloc_compressor(1));
    if (!fastest) throw std::runtime_error("libdeflate could not set up a compressor");
    return fastest.get();
}

// PNG numbers are big-endian: 640 is appended as 00 00 02 80.
void appendWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(word >> shift));
}

// Appends length, type, data and checksum. The array parameter takes a four-letter literal with
// its terminator, which is not written. `data` must not point into `out`, which may reallocate as
// it grows.
void appendChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
                 std::size_t length) {
    appendWord(out, static_cast<std::uint32_t>(length));
    // The checksum covers type and data but not the length, so it starts after the length word.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + length);
    appendWord(out, libdeflate_crc32(0, out.data() + start, length + 4));
}

// Compares the unused byte as well; rows that differ only there count as different, which costs
// lookups but leaves the indexes right.
bool sameRow(const std::uint32_t* a, const std::uint32_t* b, int width) {
    return std::memcmp(a, b, sizeof(std::uint32_t) * static_cast<std::size_t>(width)) == 0;
}

// A frame as palette indexes in the order its colours first appear, one
// byte a pixel; false when it holds more colours than a palette does.
bool indexFrame(const host::Canvas& canvas, ColourTable& table, std::vector<std::uint8_t>& indexes) {
    const int width = canvas.width();
    indexes.resize(static_cast<std::size_t>(width) * canvas.height());
    for (int y = 0; y < canvas.height(); ++y) {
        const std::uint32_t* row = canvas.row(y);
        std::uint8_t* out = indexes.data() + static_cast<std::size_t>(y) * width;
        // The row above has its indexes already and its colours are in the table, so nothing needs
        // looking up.
        if (y > 0 && sameRow(row, canvas.row(y - 1), width)) {
            std::memcpy(out, out - width, static_cast<std::size_t>(width));
            continue;
        }
        // Differs from the first pixel, so `index` is set before it is stored.
        std::uint32_t last = ~row[0];
        int index = 0;
        for (int x = 0; x < width; ++x) {
            if (row[x] != last) {  // gauge pictures are long runs of one colour
                last = row[x];
                index = table.insert(last & colourMask);
                // Table and indexes are left half filled here; encodePng uses neither for a
                // truecolour picture.
                if (index < 0) return false;
            }
            out[x] = static_cast<std::uint8_t>(index);
        }
    }
    return true;
}

// Palette pictures may have 1, 2, 4 or 8 bits a pixel: 3 colours take 2 bits, 17 take 8.
int bitDepthFor(int colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8; }

// One row of indexes, each pixel `scale` times, packed `depth` bits a pixel
// with the first in the high bits.
void packIndexes(const std::uint8_t* indexes, int count, int scale, int depth, std::uint8_t* out) {
    if (depth == 8) {
        for (int x = 0; x < count; ++x, out += scale)
            std::memset(out, indexes[x], static_cast<std::size_t>(scale));
        return;
    }
    // At depth 2 the indexes 1, 2, 3, 0 become 01 10 11 00, or 0x6C. The depths left here divide
    // 8, so no pixel straddles two bytes. Each index must fit in `depth` bits, or it would spill
    // into its neighbour.
    unsigned byte = 0;
    int filled = 0;
    for (int x = 0; x < count; ++x)
        for (int copy = 0; copy < scale; ++copy) {
            byte = byte << depth | indexes[x];
            filled += depth;
            if (filled == 8) *out++ = static_cast<std::uint8_t>(byte), byte = 0, filled = 0;
        }
    // A partly filled last byte is moved up to the high bits: three pixels 1, 0, 1 at depth 1 give
    // 0xA0.
    if (filled > 0) *out = static_cast<std::uint8_t>(byte << (8 - filled));
}

// Scanlines behind the filter byte None (filters gain nothing on indexes),
// each source row `scale` times.
std::vector<std::uint8_t> indexedRows(const std::vector<std::uint8_t>& indexes, int width, int height,
                                      int scale, int depth) {
    // Rounded up to whole bytes, plus the filter byte: width 5, scale 3 and depth 2 make 30 bits,
    // so 4 + 1 = 5 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * scale * depth + 7) / 8 + 1;
    // The zero fill also sets each row's filter byte to None, which packIndexes is never given to
    // write.
    std::vector<std::uint8_t> rows(rowBytes * height * scale, 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* first = rows.data() + rowBytes * y * scale;
        const std::uint8_t* source = indexes.data() + static_cast<std::size_t>(y) * width;
        // The scanline just before `first` is the last copy of the previous source row, complete
        // by now.
        if (y > 0 && std::memcmp(source, source - width, static_cast<std::size_t>(width)) == 0)
            std::memcpy(first, first - rowBytes, rowBytes);
        else
            packIndexes(source, width, scale, depth, first + 1);
        for (int copy = 1; copy < scale; ++copy) std::memcpy(first + rowBytes * copy, first, rowBytes);
    }
    return rows;
}

// Scanlines of RGB behind the filter byte Sub, for frames of many colours.
std::vector<std::uint8_t> truecolourRows(const host::Canvas& canvas, int scale) {
    const std::size_t rowBytes = static_cast<std::size_t>(canvas.width()) * scale * 3 + 1;
    std::vector<std::uint8_t> rows(rowBytes * canvas.height() * scale);
    for (int y = 0; y < canvas.height(); ++y) {
        std::uint8_t* first = rows.data() + rowBytes * y * scale;
        const std::uint32_t* row = canvas.row(y);
        first[0] = 1;
        std::uint8_t* out = first + 1;
        // Sub takes the pixel to the left as zero at the start of a row, so this is reset for each
        // one.
        std::uint32_t before = 0;
        for (int x = 0; x < canvas.width(); ++x)
            for (int copy = 0; copy < scale; ++copy, out += 3) {
                const std::uint32_t c = row[x];
                // Differences wrap modulo 256 for each channel: 0x10 after 0x20 is stored as 0xF0.
                // The casts drop the higher bits, so the canvas's unused byte needs no mask.
                // Repeats of an enlarged pixel become zeros.
                out[0] = static_cast<std::uint8_t>((c >> 16) - (before >> 16));
                out[1] = static_cast<std::uint8_t>((c >> 8) - (before >> 8));
                out[2] = static_cast<std::uint8_t>(c - before);
                before = c;
            }
        // Sub does not refer to the row above, so a filtered row can be repeated as it is.
        for (int copy = 1; copy < scale; ++copy) std::memcpy(first + rowBytes * copy, first, rowBytes);
    }
    return rows;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const host::Canvas& canvas, int scale) {
    // The side limits come first: they keep the area product within long long and the int products
    // in the header from overflowing. 16384 x 16384 is exactly 2^28 and still passes.
    if (scale < 1 || static_cast<long long>(canvas.width()) * scale > 0x7FFFFFFF / 4 ||
        static_cast<long long>(canvas.height()) * scale > 0x7FFFFFFF / 4 ||
        static_cast<long long>(canvas.width()) * canvas.height() * scale * scale > (1LL << 28))
        throw std::invalid_argument("no PNG picture of " + std::to_string(canvas.width()) + " x " +
                                    std::to_string(canvas.height()) + " enlarged " + std::to_string(scale) +
                                    " times");
    ColourTable table;
    std::vector<std::uint8_t> indexes;
    const bool paletted = indexFrame(canvas, table, indexes);
    const int depth = paletted ? bitDepthFor(table.size()) : 8;
    const std::vector<std::uint8_t> rows =
        paletted ? indexedRows(indexes, canvas.width(), canvas.height(), scale, depth)
                 : truecolourRows(canvas, scale);

    std::vector<std::uint8_t> compressed(libdeflate_zlib_compress_bound(compressor(), rows.size()));
    // The bound makes the buffer large enough for any result, and resize then cuts it to the bytes
    // used. libdeflate reports failure as 0, which leaves the vector empty.
    compressed.resize(libdeflate_zlib_compress(compressor(), rows.data(), rows.size(), compressed.data(),
                                               compressed.size()));
    if (compressed.empty()) throw std::runtime_error("libdeflate could not compress the picture");

    std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Only an estimate; each further IDAT chunk adds 12 bytes of framing, and the vector grows if
    // they exceed it.
    bytes.reserve(compressed.size() + 3 * ColourTable::capacity + 128);
    std::vector<std::uint8_t> header;
    appendWord(header, static_cast<std::uint32_t>(canvas.width() * scale));
    appendWord(header, static_cast<std::uint32_t>(canvas.height() * scale));
    // Bit depth, colour type (palette or RGB), deflate, adaptive filters, no interlace.
    header.insert(header.end(),
                  {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(paletted ? 3 : 2), 0, 0, 0});
    // The format fixes the order: IHDR first, PLTE before the first IDAT, IEND last.
    appendChunk(bytes, "IHDR", header.data(), header.size());
    if (paletted) {
        std::vector<std::uint8_t> palette;
        // Must stay in the table's order, since the packed indexes refer to it.
        for (const std::uint32_t colour : table.colours())
            palette.insert(palette.end(),
                           {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                            static_cast<std::uint8_t>(colour)});
        appendChunk(bytes, "PLTE", palette.data(), palette.size());
    }
    // Chunks of at most 1 MiB, far below the format's 2 GiB limit.
    constexpr std::size_t chunkLimit = std::size_t{1} << 20;
    // Readers join the IDAT chunks into one zlib stream, so it may be cut anywhere: 2.5 MiB become
    // chunks of 1, 1 and 0.5 MiB.
    for (std::size_t at = 0; at < compressed.size(); at += chunkLimit)
        appendChunk(bytes, "IDAT", compressed.data() + at, std::min(chunkLimit, compressed.size() - at));
    appendChunk(bytes, "IEND", header.data(), 0);
    return bytes;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw OutputError(path + ": cannot be written: " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Kept because fclose may overwrite the reason fwrite failed.
    const int saved = errno;
    // fclose comes first in the condition so that the file is closed even after a failed write. It
    // also flushes buffered bytes, so a full disk may show only here.
    if (std::fclose(file) != 0 || !written)
        throw OutputError(path + ": cannot be written: " + std::strerror(written ? errno : saved));
}

// Encoding finishes before the file is opened, so a picture that cannot be encoded leaves an
// existing file as it was.
void writePng(const std::string& path, const host::Canvas& canvas, int scale) {
    writeFile(path, encodePng(canvas, scale));
}

}  // namespace gaugeview
