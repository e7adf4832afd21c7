/*
 * Flattens a canvas into packed RGB bytes and has libpng encode them in memory. The file is opened
 * only once that has succeeded, so a failed encoding leaves an existing file untouched.
 */
#include "png_writer.h"

#include <png.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace paint {

std::vector<std::uint8_t> encodePng(const Canvas& canvas) {
    std::vector<std::uint8_t> rgb;
    // Three bytes per pixel, so 100 by 50 pixels reserve 15000; the cast makes the whole product
    // std::size_t.
    rgb.reserve(static_cast<std::size_t>(canvas.width()) * canvas.height() * 3);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const Rgb colour = canvas.get(x, y);
            rgb.insert(rgb.end(), {colour.r, colour.g, colour.b});
        }
    }
    // libpng's simplified interface: no setjmp, and errors come back as a
    // result and a message instead of a jump out of the call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas.width());
    image.height = static_cast<png_uint_32>(canvas.height());
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // Given no buffer, libpng only reports the size needed; the second call then encodes into a
    // buffer of that size. The row stride of 0 means tightly packed rows, as the loop above lays
    // them out.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
    // The second call sets size to the bytes really written, so any surplus is cut off.
    out.resize(size);
    return out;
}

void writePng(const std::filesystem::path& path, const Canvas& canvas) {
    const auto bytes = encodePng(canvas);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace paint
