// Text as the system display prints it: three fixed pixel fonts, texts made
// of differently coloured pieces, and the delta sign, which the fonts can
// only reach outside the single-byte range and is therefore drawn by hand.
#pragma once

#include <initializer_list>
#include <string_view>

#include "paint_canvas.h"
#include "pixel_font.h"

namespace system_display {

// The degree sign is Latin-1 0xB0, which the misc-fixed fonts carry.
inline constexpr std::string_view degreeSign = "\xB0";
// Stands for the delta sign inside a piece of text.
inline constexpr std::string_view deltaSign = "\x7F";

const paint::PixelFont& titleFont();  // page and section titles
const paint::PixelFont& labelFont();  // labels and values
const paint::PixelFont& smallFont();  // tight places: scale numbers, door names

struct Piece {
    std::string_view text;
    paint::Rgb colour;
};
using Pieces = std::initializer_list<Piece>;

// Width of the pieces printed one after the other.
int widthOf(const paint::PixelFont& font, Pieces pieces);

// Prints the pieces from column x on the baseline row; returns the column
// after the last one.
int print(paint::Canvas& canvas, const paint::PixelFont& font, int x, int baseline, Pieces pieces);
int printCentred(paint::Canvas& canvas, const paint::PixelFont& font, int centre, int baseline,
                 Pieces pieces);
int printRight(paint::Canvas& canvas, const paint::PixelFont& font, int right, int baseline, Pieces pieces);

// A title in white with a line one row below its baseline, as wide as its ink.
void printTitle(paint::Canvas& canvas, int x, int baseline, std::string_view title);
void printTitleCentred(paint::Canvas& canvas, int centre, int baseline, std::string_view title);

}  // namespace system_display
