// Reads back what gaugeview writes, through the same libraries.
#pragma once

#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/drawing/canvas.h"

namespace reading {

// Decodes PNG and GIF output so that tests can check pixels, header bytes and frame delays. Both
// readPng overloads open the image and hand it to finishReading, which yields packed three-byte
// pixels; a failed read gives an image of size 0 by 0, and readGif an empty pointer.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    host::Colour at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return host::Colour{rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline RgbImage finishReading(png_image& image) {
    // The format has to be set first: PNG_IMAGE_SIZE computes the buffer from it, three bytes a
    // pixel here.
    image.format = PNG_FORMAT_RGB;
    RgbImage result{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) return {};
    return result;
}

inline RgbImage readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    return finishReading(image);
}

inline RgbImage readPng(const std::vector<std::uint8_t>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    return finishReading(image);
}

// Whether a PNG file stores palette indexes, from its header.
inline bool isPalettePng(const std::vector<std::uint8_t>& bytes) {
    // An 8-byte signature, the chunk's length and type and two 4-byte dimensions put the bit depth
    // at offset 24 and the colour type at 25.
    return bytes.size() > 25 && bytes[25] == 3;
}
inline int bitDepthOfPng(const std::vector<std::uint8_t>& bytes) { return bytes.size() > 24 ? bytes[24] : 0; }

struct GifDeleter {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using Gif = std::unique_ptr<GifFileType, GifDeleter>;

inline Gif readGif(const std::string& path) {
    int error = 0;
    Gif gif(DGifOpenFileName(path.c_str(), &error));
    // Opening reads only the header; the frames exist after the slurp.
    if (gif && DGifSlurp(gif.get()) != GIF_OK) gif.reset();
    return gif;
}

inline int delayOf(const GifFileType* gif, int frame) {
    GraphicsControlBlock control{};
    // A frame without a control block leaves the delay at 0.
    DGifSavedExtensionToGCB(const_cast<GifFileType*>(gif), frame, &control);
    return control.DelayTime;
}

}  // namespace reading
