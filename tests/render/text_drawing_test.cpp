// Texts in the faces that the gauges name, placed as the Windows
// text-drawing flags ask.
#include "host/drawing/text_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/drawing/canvas.h"
#include "host/drawing/font_library.h"

namespace {

using host::Canvas;
using host::Colour;
using host::TextBox;

// One call of placeText and the corner it must return. The box is x, y, width, height, and the
// sizes are given as plain numbers, so no font has to be loaded.
struct PlacementCase {
    const char* what;
    TextBox box;
    int textWidth;
    int cellHeight;
    // Bits combine: 0x25 centres both ways, 0x2A sets right and bottom, and 0x05 lacks the 0x20 of
    // a single line, so y stays at the box's top.
    std::uint32_t flags;
    int x;
    int y;
};

class Placement : public testing::TestWithParam<PlacementCase> {};

// Spare room is the box size minus the text size and may be negative: for "much too wide", 10 +
// (11 - 15) / 2 = 8, left of the box. Right and bottom add all of it: 3 + (20 - 8) = 15 and 4 +
// (10 - 4) = 10. The last two cases leave the int range before the result is held at its limit, so
// the sum needs a wider type.
TEST_P(Placement, FollowsTheFormatFlags) {
    const PlacementCase& c = GetParam();
    const host::TextPlacement placement = host::placeText(c.box, c.textWidth, c.cellHeight, c.flags);
    EXPECT_EQ(placement.x, c.x) << c.what;
    EXPECT_EQ(placement.y, c.y) << c.what;
}

// The spare room is halved with integer division, which truncates: a text
// one pixel wider or taller than its box starts on the box's edge.
INSTANTIATE_TEST_SUITE_P(
    Flags, Placement,
    testing::Values(PlacementCase{"centred both ways", {0, 20, 20, 10}, 8, 4, 0x25, 6, 23},
                    PlacementCase{"centred, odd room", {0, 20, 20, 10}, 7, 5, 0x25, 6, 22},
                    PlacementCase{"one pixel too wide and tall", {0, -1, 11, 11}, 12, 12, 0x25, 0, -1},
                    PlacementCase{"much too wide", {10, 0, 11, 11}, 15, 11, 0x25, 8, 0},
                    PlacementCase{"left and top", {3, 4, 20, 10}, 8, 4, 0x20, 3, 4},
                    PlacementCase{"right and bottom", {3, 4, 20, 10}, 8, 4, 0x2A, 15, 10},
                    PlacementCase{"vertical centre needs a single line", {3, 4, 20, 10}, 8, 4, 0x05, 9, 4},
                    // Beyond the 32-bit range the place stops at its edge.
                    PlacementCase{"right and bottom past the range",
                                  {2147483000, 2147483000, 2147483000, 2147483000},
                                  5,
                                  10,
                                  0x2A,
                                  2147483647,
                                  2147483647},
                    PlacementCase{"centred below the range",
                                  {-2147483000, -2147483000, 10, 10},
                                  2147483000,
                                  2147483000,
                                  0x25,
                                  -2147483648,
                                  -2147483648}));

TEST(Faces, WindowsFacesFindTheirStandIns) {
    auto& fonts = host::FontLibrary::shared();
    const auto arial = fonts.match("Arial", 400);
    ASSERT_TRUE(arial.has_value());
    EXPECT_TRUE(arial->standsIn);
    EXPECT_EQ(arial->family, "Liberation Sans");
    const auto small = fonts.match("Small Fonts", 400);
    ASSERT_TRUE(small.has_value());
    EXPECT_TRUE(small->standsIn);
    EXPECT_EQ(small->family, "Small Fonts");
    // The family equals the name asked for, so only the path shows which font file was matched.
    EXPECT_NE(small->file.find("/wine/"), std::string::npos) << small->file;
}

// A fallback has a value just as a real match does, so has_value() alone does not tell that the
// face was found.
TEST(Faces, AnUnknownFaceFallsBackAndSaysSo) {
    const auto fallback = host::FontLibrary::shared().match("No Such Face Qwzx", 400);
    ASSERT_TRUE(fallback.has_value());
    EXPECT_FALSE(fallback->standsIn);
    EXPECT_FALSE(fallback->family.empty());
}

TEST(Faces, TheBoxHeightIsTheCellHeight) {
    auto& fonts = host::FontLibrary::shared();
    for (const int height : {8, 11, 20}) {
        host::Font* font = fonts.font("Arial", 400, height).font;
        ASSERT_NE(font, nullptr);
        // The height asked for is that of the whole cell, not the em size; scaling may miss it by
        // a pixel.
        EXPECT_NEAR(font->cellHeight(), height, 1) << height;
    }
    // Small Fonts comes as one bitmap strike, 11 pixels high, for every box.
    host::Font* small = fonts.font("Small Fonts", 400, 8).font;
    ASSERT_NE(small, nullptr);
    // Asked for 8, the font still reports 11, so placement has to use cellHeight() and not the box
    // height.
    EXPECT_EQ(small->cellHeight(), 11);
}

// Bounds of the painted pixels, with x1 and y1 exclusive. They start inside out, so the first
// pixel found sets all four.
struct Ink {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);
    int count = 0;
    bool onlyColour = true;
};

Ink inkOf(const Canvas& canvas, Colour colour) {
    Ink ink;
    // Starts at the origin because a canvas may begin at negative coordinates.
    for (int y = canvas.originY(); y < canvas.originY() + canvas.height(); ++y)
        for (int x = canvas.originX(); x < canvas.originX() + canvas.width(); ++x) {
            const Colour c = canvas.at(x, y);
            // A pixel still equal to Colour{} counts as unpainted; anything else is ink, whatever
            // its colour.
            if (c == Colour{}) continue;
            ink.onlyColour = ink.onlyColour && c == colour;
            ++ink.count;
            ink.x0 = std::min(ink.x0, x);
            ink.y0 = std::min(ink.y0, y);
            ink.x1 = std::max(ink.x1, x + 1);
            ink.y1 = std::max(ink.y1, y + 1);
        }
    return ink;
}

TEST(Texts, ACentredTextSitsInTheMiddleOfItsBoxInOneColour) {
    constexpr Colour green{0, 255, 0};
    for (const char* face : {"Arial", "Small Fonts"}) {
        for (const std::string text : {"8", "31", "HELLO"}) {
            Canvas canvas(60, 30);
            const TextBox box{5, 5, 50, 20};
            host::Font* font = host::FontLibrary::shared().font(face, 400, 11).font;
            ASSERT_NE(font, nullptr);
            host::drawText(canvas, *font, text, box, green, 0x25);
            const Ink ink = inkOf(canvas, green);
            ASSERT_GT(ink.count, 0) << face << " " << text;
            EXPECT_TRUE(ink.onlyColour) << "one bit deep: no blended edges";
            // The middle is 5 + 50 / 2 = 30 across and 5 + 20 / 2 = 15 down. The cell is what gets
            // centred, and glyphs need not fill it evenly, hence the tolerances.
            EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, box.x + box.width / 2.0, 1.5) << face << " " << text;
            EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, box.y + box.height / 2.0, 2.0) << face << " " << text;
        }
    }
}

TEST(Texts, AreClippedToTheirBox) {
    constexpr Colour amber{255, 128, 0};
    // The origin at (-10,-10) leaves bare canvas on every side of the box, where spilled pixels
    // would show.
    Canvas canvas(40, 30, -10, -10);
    host::Font* font = host::FontLibrary::shared().font("Arial", 400, 11).font;
    ASSERT_NE(font, nullptr);
    const TextBox box{0, 0, 11, 11};
    host::drawText(canvas, *font, "88888888", box, amber, 0x25);
    const Ink ink = inkOf(canvas, amber);
    // Without ink the inside-out bounds would pass all four checks below.
    ASSERT_GT(ink.count, 0);
    EXPECT_GE(ink.x0, 0);
    EXPECT_LE(ink.x1, 11);
    EXPECT_GE(ink.y0, 0);
    EXPECT_LE(ink.y1, 11);
    // Lifting the clip lets the text run over both sides.
    Canvas unclipped(40, 30, -10, -10);
    // The same flags plus 0x100. Ink beyond both sides here also shows that the clipped drawing
    // above really had something to cut.
    host::drawText(unclipped, *font, "88888888", box, amber, 0x125);
    const Ink wide = inkOf(unclipped, amber);
    EXPECT_LT(wide.x0, 0);
    EXPECT_GT(wide.x1, 11);
}

// Bytes 0x80 to 0x9F are where the Windows code page departs from Latin-1, so they need a table;
// the others keep their value.
TEST(Texts, WindowsCodePageBytesMapToTheirCharacters) {
    EXPECT_EQ(host::windowsCodePoint('A'), 0x41u);
    EXPECT_EQ(host::windowsCodePoint(0x80), 0x20ACu);  // euro sign
    EXPECT_EQ(host::windowsCodePoint(0x96), 0x2013u);  // en dash
    EXPECT_EQ(host::windowsCodePoint(0xB0), 0xB0u);    // degree sign, as in Latin-1
}

}  // namespace
