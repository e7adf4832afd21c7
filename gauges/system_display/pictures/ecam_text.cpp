/*
 * Prints coloured text on a canvas in three pixel fonts. One routine, walk, both measures and
 * draws a piece, so the width that centring and right alignment subtract is the width the print
 * then takes up. The column is handed along from piece to piece: walk returns the one where the
 * next piece begins. The fonts are built at first use and shared by later calls.
 */
#include "ecam_text.h"

#include "ecam_colours.h"
#include "shapes.h"

namespace system_display {
namespace {

using paint::Canvas;
using paint::PixelFont;

// A delta as tall as a capital and as wide as a letter's ink, made odd so
// that the apex sits on a pixel, with one blank column after it.
int deltaWidth(const PixelFont& font) { return (font.advance("P") - 1) | 1; }
// An advance of 5 gives a delta of 4 | 1 = 5 columns and a step of 6; an advance of 6 gives 5 | 1
// = 5 and the same step.
int deltaAdvance(const PixelFont& font) { return deltaWidth(font) + 1; }

void drawDelta(Canvas& canvas, const PixelFont& font, int x, int baseline, paint::Rgb colour) {
    const int width = deltaWidth(font);
    // Rows count downward from the baseline, so the ink top of a capital is negative. With a top
    // of -6 the delta fills the rows baseline - 6 to baseline - 1.
    const int height = -font.ink("P").top;
    const double bottom = baseline - 1;
    const double apexX = x + (width - 1) / 2;
    const paint::Point outline[] = {{double(x), bottom},
                                    {apexX, bottom - (height - 1)},
                                    {double(x + width - 1), bottom},
                                    {double(x), bottom}};
    paint::drawPolyline(canvas, outline, colour);
}

// Walks one piece, printing the runs of font text and the hand-drawn deltas;
// with no canvas it only measures.
int walk(Canvas* canvas, const PixelFont& font, int x, int baseline, const Piece& piece) {
    std::string_view rest = piece.text;
    while (!rest.empty()) {
        const std::size_t delta = rest.find(deltaSign);
        // Without a delta, find gives npos and substr takes the whole rest, which the break below
        // then ends.
        const std::string_view run = rest.substr(0, delta);
        if (canvas) font.draw(*canvas, x, baseline, run, piece.colour);
        x += font.advance(run);
        if (delta == std::string_view::npos) break;
        if (canvas) drawDelta(*canvas, font, x, baseline, piece.colour);
        x += deltaAdvance(font);
        rest.remove_prefix(delta + deltaSign.size());
    }
    return x;
}

}  // namespace

const PixelFont& titleFont() {
    static const PixelFont font("6x10.pcf.gz");
    return font;
}

const PixelFont& labelFont() {
    static const PixelFont font("5x7.pcf.gz");
    return font;
}

const PixelFont& smallFont() {
    static const PixelFont font("4x6.pcf.gz");
    return font;
}

int widthOf(const PixelFont& font, Pieces pieces) {
    int x = 0;
    for (const Piece& piece : pieces) x = walk(nullptr, font, x, 0, piece);
    return x;
}

int print(Canvas& canvas, const PixelFont& font, int x, int baseline, Pieces pieces) {
    for (const Piece& piece : pieces) x = walk(&canvas, font, x, baseline, piece);
    return x;
}

int printCentred(Canvas& canvas, const PixelFont& font, int centre, int baseline, Pieces pieces) {
    return print(canvas, font, centre - widthOf(font, pieces) / 2, baseline, pieces);
}

// The column `right` is exclusive: the last advance ends just before it, and print returns `right`
// itself.
int printRight(Canvas& canvas, const PixelFont& font, int right, int baseline, Pieces pieces) {
    return print(canvas, font, right - widthOf(font, pieces), baseline, pieces);
}

void printTitle(Canvas& canvas, int x, int baseline, std::string_view title) {
    const PixelFont& font = titleFont();
    font.draw(canvas, x, baseline, title, white);
    const paint::InkBox ink = font.ink(title);
    canvas.fillRect(x + ink.left, baseline + 1, ink.width, 1, white);
}

void printTitleCentred(Canvas& canvas, int centre, int baseline, std::string_view title) {
    printTitle(canvas, centre - titleFont().advance(title) / 2, baseline, title);
}

}  // namespace system_display
