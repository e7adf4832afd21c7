// Text in the fixed-size bitmap fonts of the X11 misc-fixed family (Debian
// package xfonts-base), read through FreeType. Every glyph pixel is either
// fully set or not, so text comes out in one exact colour.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "paint_canvas.h"

namespace paint {

// Where Debian installs the misc-fixed fonts; fonts are looked up here only,
// so the pictures never depend on a user's font setup.
inline const std::filesystem::path fontFolder{"/usr/share/fonts/X11/misc"};

// The box of the pixels that a text sets, relative to the pen origin on the
// baseline; empty when the text sets none.
struct InkBox {
    int left = 0;
    int top = 0;  // first row with ink, negative above the baseline
    int width = 0;
    int height = 0;
    bool empty() const { return width == 0 || height == 0; }
};

class PixelFont {
public:
    // `fileName` names a font in fontFolder, for example "6x10.pcf.gz".
    // Throws std::runtime_error naming the file if it is missing or unreadable.
    explicit PixelFont(const std::string& fileName);
    ~PixelFont();
    PixelFont(PixelFont&&) noexcept;
    PixelFont& operator=(PixelFont&&) noexcept;

    int ascent() const;   // rows above the baseline
    int descent() const;  // rows below it

    // Horizontal distance the pen moves over the text.
    int advance(std::string_view text) const;
    InkBox ink(std::string_view text) const;

    // Draws with the pen starting at column x on the baseline row `baseline`
    // (the row just below the bottom of a digit).
    void draw(Canvas& canvas, int x, int baseline, std::string_view text, Rgb colour) const;

    // Draws so that the text's ink is centred in the box, leaning left and
    // up by half a pixel when the spare room is odd.
    void drawCentred(Canvas& canvas, int x, int y, int width, int height, std::string_view text,
                     Rgb colour) const;

private:
    struct Face;
    std::unique_ptr<Face> face_;
};

}  // namespace paint
