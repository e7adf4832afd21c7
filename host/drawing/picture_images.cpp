/*
 * Turns a palette picture into a colour image, a mask or covering runs, and keeps each form so
 * that later requests return the same object. A form is built on its first request, so a picture
 * that needs only a mask gets no colour image. The cache goes by the picture's address, so it must
 * be cleared before another picture can take that address.
 */
#include "host/drawing/picture_images.h"

#include <pixman.h>

#include <cstdint>
#include <stdexcept>

namespace host {
namespace {

// pixman keeps the pixel buffer alive with the image through its destroy hook.
template <typename Pixel>
PixmanImage imageOver(pixman_format_code_t format, int width, int height, int stride, Pixel* pixels) {
    pixman_image_t* image =
        pixman_image_create_bits(format, width, height, reinterpret_cast<std::uint32_t*>(pixels), stride);
    // Until the destroy hook is set, this function is the buffer's only owner, so a failure has to
    // free it here.
    if (image == nullptr) {
        delete[] pixels;
        throw std::runtime_error("pixman could not create a picture image");
    }
    pixman_image_set_destroy_function(
        image, [](pixman_image_t*, void* data) { delete[] static_cast<Pixel*>(data); }, pixels);
    return PixmanImage(image);
}

}  // namespace

PixmanImage colourImageOf(const Picture& picture) {
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    auto* pixels = new std::uint32_t[count];
    for (std::size_t i = 0; i < count; ++i) {
        const Colour c = picture.palette[picture.pixels[i]];
        // Alpha is either 0 or 255, so the value is already premultiplied: pure red becomes
        // 0xFFFF0000, pure black becomes 0.
        pixels[i] = c == Colour{} ? 0u : 0xFF000000u | packColour(c);
    }
    return imageOver(PIXMAN_a8r8g8b8, picture.width, picture.height, picture.width * 4, pixels);
}

PixmanImage maskImageOf(const Picture& picture) {
    // A width of 5 gives a stride of 8; a width of 8 stays 8.
    const int stride = (picture.width + 3) / 4 * 4;  // pixman rows are whole words
    // The trailing parentheses zero the buffer, so the padding bytes at the row ends hold a
    // defined value.
    auto* pixels = new std::uint8_t[static_cast<std::size_t>(stride) * picture.height]();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            pixels[static_cast<std::size_t>(y) * stride + x] = picture.transparentAt(x, y) ? 0 : 0xFF;
    return imageOver(PIXMAN_a8, picture.width, picture.height, stride, pixels);
}

PictureImage& PictureImages::entry(const Picture& picture) {
    PictureImage& image = images_[&picture];
    image.picture = &picture;
    return image;
}

pixman_image_t* PictureImages::colour(const Picture& picture) {
    PictureImage& image = entry(picture);
    if (!image.colour) image.colour = colourImageOf(picture);
    return image.colour.get();
}

pixman_image_t* PictureImages::mask(const Picture& picture) {
    PictureImage& image = entry(picture);
    if (!image.mask) image.mask = maskImageOf(picture);
    return image.mask.get();
}

const PictureRuns& PictureImages::runs(const Picture& picture) {
    PictureImage& image = entry(picture);
    if (!image.runs) image.runs = runsOf(picture);
    return *image.runs;
}

}  // namespace host
