// A true-colour surface that the host draws a gauge into. It is addressed in
// gauge coordinates: canvas pixel (0,0) shows gauge point (originX, originY),
// so a canvas larger than the background can show what lies outside it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/loaded_module/picture.h"

typedef union pixman_image pixman_image_t;

namespace host {

struct PixmanImageDeleter {
    void operator()(pixman_image_t* image) const;
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

class Canvas {
public:
    Canvas(int width, int height, int originX = 0, int originY = 0, Colour fill = {});
    Canvas(Canvas&&) noexcept = default;
    Canvas& operator=(Canvas&&) noexcept = default;

    int width() const { return width_; }
    int height() const { return height_; }
    int originX() const { return originX_; }
    int originY() const { return originY_; }

    bool contains(int gaugeX, int gaugeY) const;
    // The colour at a gauge point; black outside the canvas.
    Colour at(int gaugeX, int gaugeY) const;
    void fillRect(int gaugeX, int gaugeY, int width, int height, Colour colour);
    void fill(Colour colour);

    // Rows top-down, each pixel 0x00RRGGBB.
    const std::uint32_t* row(int canvasY) const {
        return pixels_.data() + static_cast<std::size_t>(canvasY) * width_;
    }
    std::uint32_t* row(int canvasY) { return pixels_.data() + static_cast<std::size_t>(canvasY) * width_; }
    pixman_image_t* image() const { return image_.get(); }

    // Each pixel as a K x K block, as an 8-bit panel enlarges.
    Canvas scaled(int factor) const;
    Canvas copy() const;

private:
    int width_;
    int height_;
    int originX_;
    int originY_;
    std::vector<std::uint32_t> pixels_;
    PixmanImage image_;
};

inline std::uint32_t packColour(Colour c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }
inline Colour unpackColour(std::uint32_t p) {
    return Colour{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                  static_cast<std::uint8_t>(p)};
}

}  // namespace host
