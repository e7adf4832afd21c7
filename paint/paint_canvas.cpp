/*
 * Keeps the pixels row after row in one vector. Apart from fill, all drawing goes through set,
 * which drops pixels outside, so rectangles and copies are clipped without checks of their own.
 * Reading is strict instead: get throws outside the canvas.
 */
#include "paint_canvas.h"

#include <stdexcept>

namespace paint {

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("canvas size must be positive");
    // Both factors are widened before multiplying, so the product cannot overflow int. In a canvas
    // 3 wide, pixel (2, 1) is element 1 * 3 + 2 = 5.
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), transparent);
}

void Canvas::set(int x, int y, Rgb colour) {
    if (contains(x, y)) pixels_[static_cast<std::size_t>(y) * width_ + x] = colour;
}

Rgb Canvas::get(int x, int y) const {
    if (!contains(x, y)) throw std::out_of_range("pixel outside the canvas");
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Canvas::fill(Rgb colour) {
    for (auto& pixel : pixels_) pixel = colour;
}

// A width or height of zero or less leaves the loops empty and draws nothing.
void Canvas::fillRect(int x, int y, int width, int height, Rgb colour) {
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) set(column, row, colour);
}

// The source should be a different canvas: a shifted copy onto itself could read pixels it has
// already overwritten.
void Canvas::blit(const Canvas& source, int x, int y) {
    for (int row = 0; row < source.height(); ++row)
        for (int column = 0; column < source.width(); ++column)
            set(x + column, y + row, source.get(column, row));
}

void Canvas::overlay(const Canvas& source, int x, int y) {
    for (int row = 0; row < source.height(); ++row)
        for (int column = 0; column < source.width(); ++column)
            if (const Rgb colour = source.get(column, row); colour != transparent)
                set(x + column, y + row, colour);
}

Canvas Canvas::flippedVertically() const {
    Canvas flipped(width_, height_);
    for (int row = 0; row < height_; ++row)
        for (int column = 0; column < width_; ++column)
            flipped.set(column, height_ - 1 - row, get(column, row));
    return flipped;
}

Canvas Canvas::flippedHorizontally() const {
    Canvas flipped(width_, height_);
    for (int row = 0; row < height_; ++row)
        for (int column = 0; column < width_; ++column)
            flipped.set(width_ - 1 - column, row, get(column, row));
    return flipped;
}

}  // namespace paint
