/*
 * Holds a surface as one buffer of packed 32-bit pixels that pixman and the host's own code both
 * draw into. The constructor checks the size, fills the buffer and wraps it in a pixman image
 * without copying, so a write through either shows in the other. Callers give gauge points, and
 * subtracting the origin turns them into a column and a row. scaled() and copy() build a new
 * canvas, whose image wraps its own buffer.
 */
#include "host/drawing/canvas.h"

#include <pixman.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace host {

void PixmanImageDeleter::operator()(pixman_image_t* image) const { pixman_image_unref(image); }

Canvas::Canvas(int width, int height, int originX, int originY, Colour fill)
    : width_(width), height_(height), originX_(originX), originY_(originY) {
    // In 64 bits: a product that wraps in 32 would pass for a small canvas.
    constexpr std::uint64_t largestCanvas = std::uint64_t(1) << 26;  // pixels
    // The signs are tested first, since a negative size would turn into a huge unsigned number.
    if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > largestCanvas)
        throw std::invalid_argument("a canvas of " + std::to_string(width) + " x " + std::to_string(height));
    pixels_.assign(static_cast<std::size_t>(width) * height, packColour(fill));
    // The buffer must keep its address as long as the image lives, so pixels_ must not be resized
    // after this. The stride is in bytes.
    image_.reset(pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, pixels_.data(),
                                          width * static_cast<int>(sizeof(std::uint32_t))));
    if (!image_) throw std::runtime_error("pixman could not wrap a canvas");
}

bool Canvas::contains(int gaugeX, int gaugeY) const {
    const long x = static_cast<long>(gaugeX) - originX_;
    const long y = static_cast<long>(gaugeY) - originY_;
    return x >= 0 && y >= 0 && x < width_ && y < height_;
}

Colour Canvas::at(int gaugeX, int gaugeY) const {
    if (!contains(gaugeX, gaugeY)) return {};
    return unpackColour(row(gaugeY - originY_)[gaugeX - originX_]);
}

void Canvas::fillRect(int gaugeX, int gaugeY, int width, int height, Colour colour) {
    const long x0 = std::max(0L, static_cast<long>(gaugeX) - originX_);
    const long y0 = std::max(0L, static_cast<long>(gaugeY) - originY_);
    const long x1 = std::min<long>(width_, static_cast<long>(gaugeX) - originX_ + width);
    const long y1 = std::min<long>(height_, static_cast<long>(gaugeY) - originY_ + height);
    for (long y = y0; y < y1; ++y)
        std::fill(pixels_.begin() + y * width_ + x0, pixels_.begin() + y * width_ + x1, packColour(colour));
}

void Canvas::fill(Colour colour) { std::fill(pixels_.begin(), pixels_.end(), packColour(colour)); }

Canvas Canvas::scaled(int factor) const {
    if (factor < 1) throw std::invalid_argument("a scale of " + std::to_string(factor));
    Canvas result(width_ * factor, height_ * factor, originX_ * factor, originY_ * factor);
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* source = row(y);
        // The first row of each block is built by widening the source row, then copied down. With
        // a factor of 4, pixel (3,2) fills columns 12 to 15 of rows 8 to 11.
        std::uint32_t* first = result.pixels_.data() + static_cast<std::size_t>(y) * factor * result.width_;
        for (int x = 0; x < width_; ++x) std::fill_n(first + x * factor, factor, source[x]);
        for (int copy = 1; copy < factor; ++copy)
            std::copy_n(first, result.width_, first + copy * result.width_);
    }
    return result;
}

Canvas Canvas::copy() const {
    Canvas result(width_, height_, originX_, originY_);
    std::copy(pixels_.begin(), pixels_.end(), result.pixels_.begin());  // the image wraps this buffer
    return result;
}

}  // namespace host
