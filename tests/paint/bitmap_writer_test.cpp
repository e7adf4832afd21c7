/*
 * Checks the bitmap writer by encoding small canvases and decoding the bytes with the tests' own
 * reader. The parameterized tests cover header fields and pixels over a set of sizes, while the
 * others fix the palette's order, its limit of 256 entries, repeatable output and the file on
 * disk. Most build their pictures with sample, whose colours depend only on position.
 */
#include "bitmap_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "bitmap_reader.h"
#include "canvas_compare.h"

namespace {

using paint::Canvas;
using paint::Rgb;

// A picture whose colours appear first, scanning bottom-up, in a known order.
Canvas sample(int width, int height) {
    // Where x + 2y is divisible by 3 the pixel keeps the canvas's initial colour. The rest repeat
    // every 8 pixels both ways, so there are at most 64 further colours and any size fits the
    // palette.
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x + 2 * y) % 3)
                canvas.set(x, y, {std::uint8_t(10 + 20 * (x % 8)), std::uint8_t(10 + 20 * (y % 8)), 7});
    return canvas;
}

class BitmapLayout : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(BitmapLayout, HeaderFieldsDescribeAnUncompressedPalettedPicture) {
    const auto [width, height] = GetParam();
    const Canvas canvas = sample(width, height);
    const auto bytes = paint::encodeBitmap(canvas);
    const auto bitmap = paint_test::decodeBitmap(bytes);
    // Rows are padded to four bytes: a width of 11 gives 12, and 189 gives 192.
    const std::uint32_t stride = (width + 3) / 4 * 4;
    EXPECT_EQ(bitmap.fileSize, bytes.size());
    EXPECT_EQ(bitmap.infoSize, 40u);
    EXPECT_EQ(bitmap.width, width);
    EXPECT_EQ(bitmap.height, height);
    EXPECT_EQ(bitmap.planes, 1);
    EXPECT_EQ(bitmap.bitsPerPixel, 8);
    EXPECT_EQ(bitmap.compression, 0u);
    EXPECT_EQ(bitmap.imageSize, stride * height);
    // A full palette of 256 entries, whatever the picture uses.
    EXPECT_EQ(bitmap.coloursUsed, 256u);
    EXPECT_EQ(bitmap.bitsOffset, 14u + 40 + 4 * 256);
    EXPECT_EQ(bitmap.fileSize, bitmap.bitsOffset + stride * height);
}

TEST_P(BitmapLayout, DecodesToTheSamePixels) {
    const auto [width, height] = GetParam();
    const Canvas canvas = sample(width, height);
    EXPECT_TRUE(paint_test::sameCanvas(paint_test::decodeBitmap(paint::encodeBitmap(canvas)).canvas, canvas));
}

// Widths around the four-byte row padding, and the gauge's own sizes.
INSTANTIATE_TEST_SUITE_P(Sizes, BitmapLayout,
                         testing::Values(std::pair{1, 1}, std::pair{3, 2}, std::pair{4, 3}, std::pair{5, 4},
                                         std::pair{11, 59}, std::pair{11, 119}, std::pair{189, 181}));

TEST(BitmapWriter, PaletteStartsWithBlackThenColoursInBottomUpOrderOfFirstUse) {
    // The colours are set in the opposite order to the one expected, so the palette cannot simply
    // follow the calls to set. The scan starts in the bottom row, y = 1, and meets red at x = 1,
    // green at x = 2 and then blue in the row above.
    Canvas canvas(3, 2);
    const Rgb red{200, 0, 0}, green{0, 200, 0}, blue{0, 0, 200};
    canvas.set(0, 0, blue);  // top row: met last
    canvas.set(2, 1, green);
    canvas.set(1, 1, red);
    const auto bitmap = paint_test::decodeBitmap(paint::encodeBitmap(canvas));
    std::vector<Rgb> expected{paint::transparent, red, green, blue};
    expected.resize(256, paint::transparent);  // the entries left over are black
    EXPECT_EQ(bitmap.palette, expected);
}

TEST(BitmapWriter, BlackIsEntryZeroEvenWhenThePictureHasNone) {
    Canvas canvas(2, 2);
    canvas.fill({9, 9, 9});
    const auto bitmap = paint_test::decodeBitmap(paint::encodeBitmap(canvas));
    ASSERT_EQ(bitmap.palette.size(), 256u);
    EXPECT_EQ(bitmap.palette[0], paint::transparent);
    EXPECT_EQ(bitmap.palette[1], (Rgb{9, 9, 9}));
    // The only colour used gets index 1, as entry 0 stays reserved for black.
    for (std::uint8_t index : bitmap.indexes) EXPECT_EQ(index, 1);
}

TEST(BitmapWriter, EqualCanvasesGiveEqualBytes) {
    EXPECT_EQ(paint::encodeBitmap(sample(11, 59)), paint::encodeBitmap(sample(11, 59)));
}

TEST(BitmapWriter, TooManyColoursIsRefused) {
    // The first canvas has 256 pixels, of which 255 are set and the last stays black. The second
    // sets all its 272 pixels.
    Canvas fits(16, 16), tooMany(16, 17);
    for (int i = 0; i < 16 * 17; ++i) {
        // The high bits go into green so that i = 256 differs from i = 0, and the blue of 1 keeps
        // every colour distinct from black.
        const Rgb colour{std::uint8_t(i), std::uint8_t(i >> 8), 1};
        if (i < 255) fits.set(i % 16, i / 16, colour);
        tooMany.set(i % 16, i / 16, colour);
    }
    EXPECT_NO_THROW(paint::encodeBitmap(fits));  // 255 colours and black
    EXPECT_THROW(paint::encodeBitmap(tooMany), std::runtime_error);
}

TEST(BitmapWriter, WritesTheEncodedBytesToTheFile) {
    const auto path = std::filesystem::path(testing::TempDir()) / "bitmap_writer_test.bmp";
    const Canvas canvas = sample(5, 3);
    paint::writeBitmap(path, canvas);
    // The file is compared byte for byte with a fresh encoding, which works because equal canvases
    // encode alike.
    EXPECT_EQ(paint_test::readFile(path), paint::encodeBitmap(canvas));
    std::filesystem::remove(path);
}

}  // namespace
