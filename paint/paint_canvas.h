// An 8-bit picture under construction: true colours per pixel, turned into
// an exact palette when written. Pure black is the transparent colour of
// a panel picture, so a new canvas is all transparent.
#pragma once

#include <cstdint>
#include <vector>

namespace paint {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb transparent{0, 0, 0};
// The darkest colour that still covers what lies beneath the picture.
inline constexpr Rgb opaqueBlack{8, 8, 8};

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Pixels outside the canvas are ignored, so shapes may run off the edge.
    void set(int x, int y, Rgb colour);
    Rgb get(int x, int y) const;

    void fill(Rgb colour);
    void fillRect(int x, int y, int width, int height, Rgb colour);

    // Copies another canvas onto this one with its top-left corner at (x, y);
    // transparent pixels of the source are copied too.
    void blit(const Canvas& source, int x, int y);
    // Like blit, but leaves this canvas alone where the source is transparent.
    void overlay(const Canvas& source, int x, int y);

    // Row y becomes row height - 1 - y.
    Canvas flippedVertically() const;
    // Column x becomes column width - 1 - x.
    Canvas flippedHorizontally() const;

private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

}  // namespace paint
