/*
 * Turns a canvas into PNG bytes that also carry its origin, and such bytes back into a canvas.
 * Writing splices an oFFs chunk into what encodePng makes. Reading goes in stages: libpng reads
 * the header, the size is held to a limit, readOffset walks the chunks for the origin, and only
 * then are the pixels decoded. A stage that fails fills in the problem and gives no picture.
 */
#include "kept_picture.h"

#include <libdeflate.h>
#include <png.h>

#include <cstring>

#include "png_file.h"

namespace gaugeview {
namespace {

constexpr std::size_t signatureBytes = 8;
constexpr std::size_t chunkFrame = 12;  // its length, type and check

void putWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(word >> shift));
}

std::uint32_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The corner's gauge point, from the oFFs chunk before the image data; 0,0
// without one.
bool readOffset(const std::vector<std::uint8_t>& bytes, int& x, int& y, std::string& problem) {
    x = y = 0;
    for (std::size_t at = signatureBytes; at + 8 <= bytes.size();) {
        const std::uint32_t length = wordAt(bytes, at);
        // The length comes from the file, so it is held against the whole size before it enters a
        // sum. A chunk that runs past the end stops the walk, with the offset still 0,0.
        if (length > bytes.size() || at + chunkFrame + length > bytes.size()) break;
        const char* type = reinterpret_cast<const char*>(bytes.data() + at + 4);
        if (std::memcmp(type, "IDAT", 4) == 0) break;
        if (std::memcmp(type, "oFFs", 4) == 0) {
            // Two words and a unit byte make 9; the length is tested first, so the unit byte is
            // read only where there is one.
            if (length != 9 || bytes[at + 8 + 8] != 0) {
                problem = "an oFFs chunk in other units than pixels";
                return false;
            }
            // Through a signed type, so that 0xFFFFFFEC comes back as -20.
            x = static_cast<std::int32_t>(wordAt(bytes, at + 8));
            y = static_cast<std::int32_t>(wordAt(bytes, at + 12));
            return true;
        }
        at += chunkFrame + length;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> keptPicturePng(const host::Canvas& picture) {
    std::vector<std::uint8_t> png = encodePng(picture);
    // After the header, which comes first: the offset, in pixels.
    const std::size_t afterHeader = signatureBytes + chunkFrame + 13;
    std::vector<std::uint8_t> chunk;
    chunk.reserve(chunkFrame + 9);
    putWord(chunk, 9);
    putWord(chunk, 0x6F464673);  // "oFFs"
    putWord(chunk, static_cast<std::uint32_t>(picture.originX()));
    putWord(chunk, static_cast<std::uint32_t>(picture.originY()));
    chunk.push_back(0);  // in pixels
    // The check covers the type and the data but not the length: 17 bytes so far, less the first
    // 4.
    putWord(chunk, libdeflate_crc32(0, chunk.data() + 4, chunk.size() - 4));
    png.insert(png.begin() + static_cast<std::ptrdiff_t>(afterHeader), chunk.begin(), chunk.end());
    return png;
}

std::optional<host::Canvas> readKeptPicture(const std::vector<std::uint8_t>& bytes, std::string& problem) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        problem = std::string("no PNG (") + image.message + ")";
        png_image_free(&image);
        return std::nullopt;
    }
    // Multiplied in 64 bits, so that large sides cannot wrap to a small count; 8192 x 4096 is
    // exactly the limit and passes. Tested before the pixel buffer is allocated, as the file
    // decides its size.
    if (image.width == 0 || image.height == 0 ||
        std::uint64_t{image.width} * image.height > largestKeptPicture) {
        problem = "a picture of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                  " pixels, beyond what the bench keeps";
        png_image_free(&image);
        return std::nullopt;
    }
    int x = 0, y = 0;
    if (!readOffset(bytes, x, y, problem)) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        problem = std::string("a damaged PNG (") + image.message + ")";
        png_image_free(&image);
        return std::nullopt;
    }
    host::Canvas picture(static_cast<int>(image.width), static_cast<int>(image.height), x, y);
    const std::uint8_t* pixel = rgb.data();
    for (int row = 0; row < picture.height(); ++row)
        for (int column = 0; column < picture.width(); ++column, pixel += 3)
            picture.row(row)[column] = host::packColour({pixel[0], pixel[1], pixel[2]});
    return picture;
}

}  // namespace gaugeview
