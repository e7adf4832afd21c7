/*
 * Tests the PNG encoder by a round trip through libpng, and the contact sheet by what can be seen
 * in the composed canvas. The sheet tests fix no margins or label positions: one searches for the
 * enlarged picture before checking it, the other compares sheet sizes with each other.
 */
#include "contact_sheet.h"

#include <gtest/gtest.h>
#include <png.h>

#include "canvas_compare.h"
#include "png_writer.h"

namespace {

using paint::Canvas;
using paint::Rgb;

constexpr Rgb grey{81, 81, 81};

Canvas decodePng(const std::vector<std::uint8_t>& bytes) {
    png_image image{};
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error(image.message);
    // Set between the two read calls: the first fills in the file's own format, and this replaces
    // it, so that the size below and the decoded rows both use three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    Canvas canvas(int(image.width), int(image.height));
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            // Rows are packed without padding, so in a canvas 7 wide, pixel (2,1) starts at byte 3
            // * (7 + 2) = 27.
            const std::size_t at = 3 * (std::size_t(y) * canvas.width() + x);
            canvas.set(x, y, {rgb[at], rgb[at + 1], rgb[at + 2]});
        }
    return canvas;
}

TEST(PngWriter, DecodesToTheSamePixelsAndIsRepeatable) {
    Canvas canvas(7, 5);
    // The largest values are 30 * 6 = 180 and 50 * 4 = 200, so none wraps in a byte, and no two
    // pixels share a colour: a shifted or swapped pixel shows.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) canvas.set(x, y, {std::uint8_t(30 * x), std::uint8_t(50 * y), 200});
    const auto bytes = paint::encodePng(canvas);
    EXPECT_TRUE(paint_test::sameCanvas(decodePng(bytes), canvas));
    EXPECT_EQ(paint::encodePng(canvas), bytes);
}

// A 2 x 2 picture: grey on the left column, transparent on the right.
Canvas halfGrey() {
    Canvas picture(2, 2);
    picture.fillRect(0, 0, 1, 2, grey);
    return picture;
}

TEST(ContactSheet, EnlargesEachPixelAndShowsTransparentOnesInAnotherColour) {
    const int scale = 3;
    const Canvas sheet = paint::composeContactSheet({{{"4096", halfGrey()}}}, scale);
    // Find the enlarged grey pixel: a 3 x 6 block, with the transparent
    // column beside it drawn in a colour that is neither black nor grey.
    int left = -1, top = -1;
    // Scans row by row, so the first hit is the block's top left corner; both loops stop once left
    // is set. This relies on no earlier pixel, of a label for instance, having exactly this grey.
    for (int y = 0; y < sheet.height() && left < 0; ++y)
        for (int x = 0; x < sheet.width() && left < 0; ++x)
            if (sheet.get(x, y) == grey) left = x, top = y;
    ASSERT_GE(left, 0);
    for (int y = top; y < top + 2 * scale; ++y) {
        for (int x = left; x < left + scale; ++x) EXPECT_EQ(sheet.get(x, y), grey);
        for (int x = left + scale; x < left + 2 * scale; ++x) {
            EXPECT_NE(sheet.get(x, y), paint::transparent);
            EXPECT_NE(sheet.get(x, y), grey);
        }
    }
    EXPECT_NE(sheet.get(left, top + 2 * scale), grey);
}

TEST(ContactSheet, GrowsWithTheScaleAndTheNumberOfRows) {
    const std::vector<paint::SheetRow> one{{{"a", halfGrey()}, {"b", halfGrey()}}};
    const std::vector<paint::SheetRow> two{{{"a", halfGrey()}}, {{"b", halfGrey()}}};
    const Canvas small = paint::composeContactSheet(one, 2);
    const Canvas large = paint::composeContactSheet(one, 8);
    EXPECT_GT(large.width(), small.width());
    EXPECT_GT(large.height(), small.height());
    // Compared with the sheet of the same scale, so only the arrangement differs: two rows of one
    // picture against one row of two.
    const Canvas stacked = paint::composeContactSheet(two, 8);
    EXPECT_GT(stacked.height(), large.height());
    EXPECT_LT(stacked.width(), large.width());
}

}  // namespace
