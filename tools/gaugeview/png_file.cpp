/*
 * Encodes a canvas as an 8-bit RGB PNG in memory and writes byte vectors to files. encodePng owns
 * the buffers and libpng's structs, while writeRows makes the calls that may jump. writePng
 * finishes encoding before it opens the file, so a failed encoding leaves an existing file as it
 * was.
 */
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace gaugeview {
namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    // The pointer is the vector that encodePng registers with png_set_write_fn.
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void noFlush(png_structp) {}

void noWarnings(png_structp, png_const_charp) {}

// libpng reports a failure by a long jump back here; nothing in this frame
// has a destructor that the jump would skip.
bool writeRows(png_structp png, png_infop info, const host::Canvas& canvas, png_byte* row, PngSpeed speed) {
    // Has to come before the other libpng calls, since a failure in them resumes here with a
    // nonzero result.
    if (setjmp(png_jmpbuf(png))) return false;
    if (speed == PngSpeed::fast) {
        // Enlarged gauge pictures are long runs of few colours: the fastest
        // deflate level with the Sub filter keeps them small enough.
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width()),
                 static_cast<png_uint_32>(canvas.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < canvas.height(); ++y) {
        const std::uint32_t* pixels = canvas.row(y);
        for (int x = 0; x < canvas.width(); ++x) {
            // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts drop the
            // rest, so 0x00FF8000 becomes FF 80 00.
            row[x * 3] = static_cast<png_byte>(pixels[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(pixels[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(pixels[x]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const host::Canvas& canvas, PngSpeed speed) {
    std::vector<std::uint8_t> bytes;
    std::vector<png_byte> row(static_cast<std::size_t>(canvas.width()) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, noWarnings);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info != nullptr) {
        png_set_write_fn(png, &bytes, appendBytes, noFlush);
        written = writeRows(png, info, canvas, row.data(), speed);
    }
    // Comes before the throw, so that the structs are freed on failure too.
    png_destroy_write_struct(&png, &info);
    if (!written) throw std::runtime_error("libpng could not encode the picture");
    return bytes;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw OutputError(path + ": cannot be written: " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose may change errno, so the reason for a short write is kept first. fclose also flushes
    // buffered bytes and can be the first to fail, hence both results count.
    const int saved = errno;
    if (std::fclose(file) != 0 || !written)
        throw OutputError(path + ": cannot be written: " + std::strerror(written ? errno : saved));
}

void writePng(const std::string& path, const host::Canvas& canvas) { writeFile(path, encodePng(canvas)); }

}  // namespace gaugeview
