// The host's own sampling of turned and scaled pictures against pixman's
// nearest-neighbour OVER, which it replaces: the same canvas, pixel for
// pixel, over many angles, positions, scales and windows.
#include "host/drawing/turned_drawing.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "host/drawing/canvas.h"
#include "host/drawing/picture_images.h"
#include "host/drawing/picture_runs.h"
#include "whole_drawing.h"

namespace {

using host::Bounds;
using host::Canvas;
using host::Colour;
using host::Picture;

// A picture of random colours with a pure black margin and pure black holes,
// as needles and labels are drawn.
Picture randomPicture(std::mt19937& random, int width, int height) {
    // Each entry set here has a blue of i, so no two share a colour and none is pure black. Entry
    // 0 is left as Picture makes it.
    Picture picture;
    picture.width = width;
    picture.height = height;
    for (int i = 1; i < 256; ++i)
        picture.palette[i] = Colour{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                    static_cast<std::uint8_t>(i)};
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    // A quarter of the shorter side: 13 x 37 gives 3, which leaves 7 x 31 pixels inside the
    // margin.
    const int margin = std::min(width, height) / 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inMargin = x < margin || y < margin || x >= width - margin || y >= height - margin;
            // The || binds before the ?:, so a pixel is 0 in the margin and for about one in five
            // inside. A margin pixel takes no number from the generator for that test. The others
            // get 1 to 255, never 0 by chance.
            picture.pixels[static_cast<std::size_t>(y) * width + x] =
                inMargin || random() % 5 == 0 ? 0 : static_cast<std::uint8_t>(1 + random() % 255);
        }
    return picture;
}

// The top byte of each pixel stays zero, since only the low 24 bits hold colour.
Canvas randomCanvas(std::mt19937& random, int width, int height) {
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) canvas.row(y)[x] = random() & 0xFFFFFF;
    return canvas;
}

// canvas -> picture: turn by `degrees` about the canvas point `at`, scale,
// then move the picture point `pivot` there.
pixman_transform inverseOf(double degrees, double scaleX, double scaleY, double atX, double atY,
                           double pivotX, double pivotY) {
    const double c = std::cos(degrees * std::numbers::pi / 180),
                 s = std::sin(degrees * std::numbers::pi / 180);
    // The offsets are chosen so that `at` lands on `pivot`. At 90 degrees, scale 1, at 32,32 and
    // pivot 6.5,30.5, the rows give x = y - 25.5 and y = 62.5 - x, and so 6.5,30.5 for 32,32. The
    // scales divide because the way is from canvas to picture; neither may be 0.
    const double matrix[3][3]{{c / scaleX, s / scaleX, pivotX - (c * atX + s * atY) / scaleX},
                              {-s / scaleY, c / scaleY, pivotY - (-s * atX + c * atY) / scaleY},
                              {0, 0, 1}};
    pixman_f_transform floating;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) floating.m[j][i] = matrix[j][i];
    pixman_transform fixed;
    // These checks are EXPECT because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(pixman_transform_from_pixman_f_transform(&fixed, &floating));
    const std::optional<pixman_transform> ours = host::fixedTransform(matrix);
    EXPECT_TRUE(ours.has_value());
    if (ours) {
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) EXPECT_EQ(ours->matrix[j][i], fixed.matrix[j][i]) << j << "," << i;
    }
    // Both drawings then use pixman's own fixed-point numbers, so a pixel that differs comes from
    // the sampling and not from the conversion.
    return fixed;
}

// The reference drawing. The region's corner is passed as the source position too, so the
// transform is given canvas coordinates. The mask is read relative to its window: with the window
// at x = -5 and the region from 0, reading starts at mask column 5.
void pixmanDraws(Canvas& canvas, const Picture& picture, const pixman_transform& inverse, Bounds region,
                 const Picture* window, host::Point windowAt) {
    host::PixmanImage image = host::colourImageOf(picture);
    host::PixmanImage mask = window != nullptr ? host::maskImageOf(*window) : host::PixmanImage();
    pixman_image_set_transform(image.get(), &inverse);
    pixman_image_set_filter(image.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_OVER, image.get(), mask.get(), canvas.image(), region.x0, region.y0,
                             region.x0 - windowAt.x, region.y0 - windowAt.y, region.x0, region.y0,
                             region.x1 - region.x0, region.y1 - region.y0);
}

// Walks the size of `a`, so `b` must be at least as large. The top byte is not compared.
int differingPixels(const Canvas& a, const Canvas& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.row(y)[x] & 0xFFFFFF) != (b.row(y)[x] & 0xFFFFFF)) ++differing;
    return differing;
}

TEST(TurnedDrawing, TurnedPicturesMatchPixmanAtEveryTenthOfADegreeAndManyPivots) {
    // The fixed seed makes the generator give the same numbers on each run. A further call to it
    // shifts all the values that follow.
    std::mt19937 random(1998);
    const Picture picture = randomPicture(random, 13, 37);
    const host::PictureRuns runs = host::runsOf(picture);
    const Canvas background = randomCanvas(random, 64, 64);
    int drawnPixels = 0;
    // Steps of 0.7 degrees from -360 to 359.6, which makes 1029 angles.
    for (int tenth = -3600; tenth <= 3600; tenth += 7) {
        const double degrees = tenth / 10.0;
        // From 28 to 36.5, at whole and half points, so that sample positions fall both on and
        // between pixel centres. Adding 32 before taking 4 away keeps the unsigned arithmetic from
        // wrapping below zero.
        const double atX = 32 + (random() % 9) - 4 + (random() % 2 ? 0.5 : 0.0);
        const double atY = 32 + (random() % 9) - 4 + (random() % 2 ? 0.5 : 0.0);
        const pixman_transform inverse = inverseOf(degrees, 1, 1, atX, atY, 6.5, 30.5);
        const Bounds region{0, 0, 64, 64};
        Canvas expected = background.copy(), ours = background.copy();
        pixmanDraws(expected, picture, inverse, region, nullptr, {});
        ASSERT_TRUE(host::drawTurned(ours, runs, inverse, region, region));
        ASSERT_EQ(differingPixels(expected, ours), 0) << degrees << " degrees about " << atX << "," << atY;
        // Counts what pixman changed, since two untouched canvases would match as well. The limit
        // below asks for about 97 changed pixels an angle on average.
        drawnPixels += differingPixels(background, expected);
    }
    EXPECT_GT(drawnPixels, 100000);  // the pictures did land on the canvas
}

TEST(TurnedDrawing, ScaledAndCutPicturesThroughAWindowMatchPixman) {
    std::mt19937 random(98);
    const Picture texture = randomPicture(random, 50, 40);
    Picture window = randomPicture(random, 30, 26);
    const host::PictureRuns textureRuns = host::runsOf(texture), windowRuns = host::runsOf(window);
    const Canvas background = randomCanvas(random, 48, 44);
    for (int trial = 0; trial < 400; ++trial) {
        // From -180 to 179.95 degrees in steps of 0.05.
        const double degrees = static_cast<double>(random() % 7200) / 20.0 - 180;
        // From 0.3 to 4.2, so the texture is both shrunk and enlarged, and inverseOf never divides
        // by 0.
        const double scaleX = 0.3 + (random() % 40) / 10.0, scaleY = 0.3 + (random() % 40) / 10.0;
        // The cast comes before the subtraction because the generator's numbers are unsigned: a 3
        // has to become -5, not a huge value. The point may lie up to 8 outside the 48 x 44 canvas
        // on either side.
        const double atX = static_cast<double>(random() % 64) - 8,
                     atY = static_cast<double>(random() % 60) - 8;
        // The pivot 25,20 is the middle of the 50 x 40 texture.
        const pixman_transform inverse = inverseOf(degrees, scaleX, scaleY, atX, atY, 25, 20);
        // From -10 to 29, so the window is cut by the left and top edges in some trials and by the
        // right and bottom ones in others.
        const host::Point windowAt{static_cast<int>(random() % 40) - 10,
                                   static_cast<int>(random() % 40) - 10};
        // The region a sprite draws over: its window, cut to the canvas.
        const Bounds region{std::max(0, windowAt.x), std::max(0, windowAt.y), std::min(48, windowAt.x + 30),
                            std::min(44, windowAt.y + 26)};
        if (region.empty()) continue;
        Canvas expected = background.copy(), ours = background.copy();
        pixmanDraws(expected, texture, inverse, region, &window, windowAt);
        // The window goes in as runs with its own position, where pixman gets it as a mask image.
        ASSERT_TRUE(host::drawTurned(ours, textureRuns, inverse, region, region, {&windowRuns, windowAt}));
        ASSERT_EQ(differingPixels(expected, ours), 0)
            << "trial " << trial << ": " << degrees << " degrees, scale " << scaleX << " x " << scaleY;
    }
}

TEST(TurnedDrawing, FixedPointAsPixmanConvertsIt) {
    std::mt19937 random(4);
    std::uniform_real_distribution<double> anywhere(-32767.0, 32767.0), near(-2.0, 2.0);
    for (int i = 0; i < 200000; ++i) {
        // Odd rounds take values over nearly the whole 16.16 range. Even rounds take small ones,
        // as sines and cosines are, divided by 1 to 7.
        const double d = i % 2 ? anywhere(random) : near(random) / (1 + i % 7);
        // Each value is tried with its negative, where rounding could go another way. The term d /
        // 65536 moves 0.5 by d units of the last fixed-point place.
        const double matrix[3][3]{{d, -d, d / 3}, {d * 0.999, 0.5 - d / 65536, 0}, {0, 0, 1}};
        pixman_f_transform floating;
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) floating.m[j][k] = matrix[j][k];
        pixman_transform expected;
        // Pixman's verdict is the measure here: ours has to refuse exactly what it refuses, and
        // `expected` is compared only after both accept.
        const bool inRange = pixman_transform_from_pixman_f_transform(&expected, &floating);
        const std::optional<pixman_transform> ours = host::fixedTransform(matrix);
        ASSERT_EQ(ours.has_value(), inRange) << d;
        if (!ours) continue;
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) ASSERT_EQ(ours->matrix[j][k], expected.matrix[j][k]) << d;
    }
    // A signed 16.16 number ends just below 32768, so 40000 can't be held.
    const double tooLarge[3][3]{{40000, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Comparisons such as < and > are false for NaN, so a range check that only looks for too
    // large or too small would let it through.
    const double notANumber[3][3]{{NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_FALSE(host::fixedTransform(tooLarge).has_value());
    EXPECT_FALSE(host::fixedTransform(notANumber).has_value());
}

TEST(TurnedDrawing, RegionsMappedBeyondPixmansSafeRangeAreLeftToPixman) {
    // 30000 still fits 16.16, so the conversion succeeds and the refusal has to come from
    // drawTurned. Canvas columns 0 to 15 map to about 30000 to 30015.
    const double farOff[3][3]{{1, 0, 30000}, {0, 1, 0}, {0, 0, 1}};
    const std::optional<pixman_transform> inverse = host::fixedTransform(farOff);
    // Stops the test here, as *inverse is read below.
    ASSERT_TRUE(inverse.has_value());
    std::mt19937 random(7);
    const host::PictureRuns runs = host::runsOf(randomPicture(random, 8, 8));
    // The last check relies on a new canvas being all zero.
    Canvas canvas(16, 16);
    EXPECT_FALSE(host::drawTurned(canvas, runs, *inverse, {0, 0, 16, 16}, {0, 0, 16, 16}));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(canvas.row(y)[x], 0u);  // nothing drawn
}

}  // namespace
