/*
 * Tests the pixel font through the ink boxes it reports and the pixels it sets on small canvases.
 * Ink boxes are measured from the pen position on the baseline, with y growing downwards, so ink
 * above the baseline has negative rows. The parameterised tests run once for each font in the list
 * below; the others use the 6x10 font, apart from the one that asks for a font that does not
 * exist.
 */
#include "pixel_font.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "canvas_compare.h"

namespace {

using paint::Canvas;
using paint::PixelFont;
using paint::Rgb;

constexpr Rgb ground{30, 30, 90};
constexpr Rgb green{60, 252, 60};

struct FontCase {
    const char* file;
    int digitHeight;  // rows of ink of "0123456789"
    // Expected font.ascent(), which may exceed the height of the digits: 8 against 7 in 6x10, but
    // 6 and 6 in 5x7.
    int ascent;
};

class MiscFixedFont : public testing::TestWithParam<FontCase> {};

TEST_P(MiscFixedFont, TextSetsOnlyPixelsOfItsColourAndStaysOnItsInkBox) {
    const PixelFont font(GetParam().file);
    const std::string text = "WHEEL 0123456789 PSI";
    // Leaves a margin of two pixels on every side, where stray ink would show up.
    Canvas canvas(font.advance(text) + 4, font.ascent() + font.descent() + 4);
    canvas.fill(ground);
    font.draw(canvas, 2, 2 + font.ascent(), text, green);
    // Equality fails in both directions: a blended edge pixel would add a third colour, and text
    // that drew nothing would leave green out.
    EXPECT_EQ(paint_test::coloursOf(canvas), (std::set<Rgb>{ground, green}));
    const paint::InkBox box = font.ink(text);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // Turns canvas coordinates into ink box coordinates by taking off the pen position.
            // With an ascent of 8 the baseline is at row 10, so canvas row 9 becomes ink row -1.
            const int inkX = x - 2, inkY = y - 2 - font.ascent();
            const bool inBox = inkX >= box.left && inkX < box.left + box.width && inkY >= box.top &&
                               inkY < box.top + box.height;
            if (!inBox) {
                EXPECT_EQ(canvas.get(x, y), ground) << x << "," << y;
            }
        }
    }
}

TEST_P(MiscFixedFont, DigitsHaveTheExpectedHeightAndSitOnTheBaseline) {
    const PixelFont font(GetParam().file);
    const paint::InkBox digits = font.ink("0123456789");
    EXPECT_EQ(digits.height, GetParam().digitHeight);
    EXPECT_EQ(digits.top + digits.height, 0);  // last ink row is just above the baseline
    EXPECT_EQ(font.ascent(), GetParam().ascent);
}

// The fonts the picture programs use: 6x10 for the scale's numbers, the
// smaller ones for page labels.
INSTANTIATE_TEST_SUITE_P(Fonts, MiscFixedFont,
                         testing::Values(FontCase{"6x10.pcf.gz", 7, 8}, FontCase{"5x8.pcf.gz", 6, 7},
                                         FontCase{"5x7.pcf.gz", 6, 6}, FontCase{"4x6.pcf.gz", 5, 5}));

TEST(PixelFont, TwoDigitsOfTheScaleFontFillTheElevenPixelStrip) {
    const PixelFont font("6x10.pcf.gz");
    for (const char* number : {"10", "28", "30"}) {
        // The second digit starts six pixels after the first and its ink is five wide, hence 6 + 5
        // = 11.
        const paint::InkBox box = font.ink(number);
        EXPECT_EQ(box.width, 11) << number;
        EXPECT_EQ(box.height, 7) << number;
    }
}

TEST(PixelFont, DrawCentredPutsTheInkInTheMiddleOfTheBox) {
    const PixelFont font("6x10.pcf.gz");
    Canvas canvas(15, 11);
    font.drawCentred(canvas, 2, 1, 11, 9, "7", green);  // 5 x 7 ink in an 11 x 9 box
    // The limits start beyond the canvas, so the first green pixel replaces all four; if nothing
    // is drawn they stay there and the checks fail.
    int left = 99, right = -1, top = 99, bottom = -1;
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 15; ++x) {
            if (!(canvas.get(x, y) == green)) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    // The free space is split evenly: (11 - 5) / 2 = 3 columns and (9 - 7) / 2 = 1 row. The last
    // ink pixel lies one less than the ink's size further on, at column 9 and row 8.
    EXPECT_EQ(left, 2 + 3);
    EXPECT_EQ(right, 2 + 3 + 4);
    EXPECT_EQ(top, 1 + 1);
    EXPECT_EQ(bottom, 1 + 1 + 6);
}

TEST(PixelFont, DifferentTextsGiveDifferentPixels) {
    const PixelFont font("6x10.pcf.gz");
    Canvas a(11, 10), b(11, 10);
    // Row 8 is the baseline, equal to this font's ascent, so the digits fill rows 1 to 7 of the
    // canvas.
    font.draw(a, 0, 8, "23", green);
    font.draw(b, 0, 8, "28", green);
    EXPECT_FALSE(paint_test::sameCanvas(a, b));
    EXPECT_TRUE(font.ink("").empty());
}

TEST(PixelFont, AMissingFontIsReportedByItsPath) {
    try {
        const PixelFont font("no-such-font.pcf.gz");
        // FAIL returns from the test instead of throwing, so the handler below does not see it.
        FAIL() << "loaded a font that does not exist";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("/usr/share/fonts/X11/misc/no-such-font.pcf.gz"), std::string::npos)
            << message;
        EXPECT_NE(message.find("xfonts-base"), std::string::npos) << message;
    }
}

}  // namespace
