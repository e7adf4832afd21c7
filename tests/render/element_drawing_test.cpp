// Pictures, needles and sprites as the host puts them on a canvas, with
// small pictures built here so that every expected pixel can be worked out.
#include "host/drawing/element_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "host/drawing/canvas.h"
#include "whole_drawing.h"

namespace {

using host::Canvas;
using host::Colour;
using host::Picture;
using host::Point;

constexpr Colour white{255, 255, 255};
constexpr Colour red{255, 0, 0};
constexpr Colour grey{64, 64, 64};

// A picture painted in true colours, each distinct colour getting a palette entry.
Picture pictureOf(int width, int height, Colour fill = {}) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.palette[1] = fill;
    picture.pixels.assign(static_cast<std::size_t>(width) * height, 1);
    return picture;
}

void paint(Picture& picture, int x, int y, Colour colour) {
    int entry = -1;
    for (int i = 0; i < 256 && entry < 0; ++i)
        if (picture.palette[i] == colour && (i > 0 || colour == Colour{})) entry = i;
    for (int i = 2; i < 256 && entry < 0; ++i)
        if (picture.palette[i] == Colour{}) {
            picture.palette[i] = colour;
            entry = i;
        }
    picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = static_cast<std::uint8_t>(entry);
}

std::set<std::pair<int, int>> pixelsOf(const Canvas& canvas, Colour colour) {
    std::set<std::pair<int, int>> found;
    for (int y = canvas.originY(); y < canvas.originY() + canvas.height(); ++y)
        for (int x = canvas.originX(); x < canvas.originX() + canvas.width(); ++x)
            if (canvas.at(x, y) == colour) found.insert({x, y});
    return found;
}

TEST(Pictures, PureBlackLetsThroughAndNearBlackCovers) {
    Picture picture = pictureOf(3, 1, red);
    paint(picture, 0, 0, Colour{0, 0, 0});
    paint(picture, 2, 0, Colour{1, 1, 1});
    Canvas canvas(5, 3, 0, 0, grey);
    host::PictureImages images;
    host::drawPicture(canvas, images, picture, {1, 1});
    EXPECT_EQ(canvas.at(1, 1), grey);
    EXPECT_EQ(canvas.at(2, 1), red);
    EXPECT_EQ(canvas.at(3, 1), (Colour{1, 1, 1}));
    EXPECT_EQ(canvas.at(0, 1), grey);
    EXPECT_EQ(canvas.at(4, 1), grey);
}

TEST(Pictures, OffTheCanvasIsClippedInGaugeCoordinates) {
    const Picture picture = pictureOf(4, 4, red);
    Canvas canvas(6, 6, -3, -3, grey);  // shows gauge points -3 to 2
    host::PictureImages images;
    host::drawPicture(canvas, images, picture, {-5, 1});
    EXPECT_EQ(canvas.at(-3, 1), red);
    EXPECT_EQ(canvas.at(-2, 4 - 2), red);
    EXPECT_EQ(canvas.at(-1, 1), grey);
    host::drawPicture(canvas, images, picture, {1000000, -2000000000});
    EXPECT_EQ(pixelsOf(canvas, red).size(), 2u * 2u);
}

// The needle of the fixture: 5 x 12 red, a white tip on the middle of its top
// row, turning about pixel (2,8).
struct NeedleCase {
    double degrees;
    Point tip;
};

class NeedleTip : public testing::TestWithParam<NeedleCase> {};

TEST_P(NeedleTip, LiesWhereTheTurnTakesIt) {
    Picture needle = pictureOf(5, 12, red);
    paint(needle, 2, 0, white);
    Canvas canvas(40, 40);
    host::PictureImages images;
    ASSERT_TRUE(host::drawNeedle(canvas, images, needle, {20, 20}, {2, 8}, GetParam().degrees));
    const auto tips = pixelsOf(canvas, white);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(*tips.begin(), std::make_pair(GetParam().tip.x, GetParam().tip.y));
    EXPECT_EQ(canvas.at(20, 20), red);  // the pivot stays on the position
    EXPECT_EQ(pixelsOf(canvas, red).size(), 5u * 12u - 1u);
}

INSTANTIATE_TEST_SUITE_P(QuarterTurns, NeedleTip,
                         testing::Values(NeedleCase{0, {20, 12}}, NeedleCase{90, {28, 20}},
                                         NeedleCase{180, {20, 28}}, NeedleCase{270, {12, 20}},
                                         NeedleCase{-90, {12, 20}}, NeedleCase{450, {28, 20}},
                                         NeedleCase{360.0 * 1e6 + 180, {20, 28}}));

// A one-pixel line turned to every whole degree: nearest-neighbour sampling
// from the canvas back into the picture leaves no gaps, and every drawn
// pixel lies within half a pixel of the line's axis, so it does not wobble;
// the line reaches its tip.
TEST(Needles, AThinLineStaysUnbrokenAndOnItsAxisAtEveryDegree) {
    const Picture line = pictureOf(1, 30, white);
    host::PictureImages images;
    const Point position{40, 40};
    for (int degrees = 0; degrees < 360; ++degrees) {
        Canvas canvas(81, 81);
        ASSERT_TRUE(host::drawNeedle(canvas, images, line, position, {0, 29}, degrees));
        const auto pixels = pixelsOf(canvas, white);
        const double radians = degrees * std::numbers::pi / 180.0;
        const double dx = std::sin(radians), dy = -std::cos(radians);  // from the pivot to the tip
        for (const auto& [x, y] : pixels) {
            const double px = x + 0.5 - (position.x + 0.5), py = y + 0.5 - (position.y + 0.5);
            const double across = std::abs(px * dy - py * dx);
            const double along = px * dx + py * dy;
            EXPECT_LE(across, 0.5 + 1e-3) << degrees << " degrees, pixel " << x << "," << y;
            EXPECT_GE(along, -0.5 - 1e-3) << degrees << " degrees";
            EXPECT_LE(along, 29.5 + 1e-3) << degrees << " degrees";
        }
        // 8-connected: a walk from the pivot reaches every pixel.
        std::set<std::pair<int, int>> reached{{position.x, position.y}};
        std::vector<std::pair<int, int>> pending{{position.x, position.y}};
        ASSERT_TRUE(pixels.count({position.x, position.y})) << degrees;
        while (!pending.empty()) {
            const auto [x, y] = pending.back();
            pending.pop_back();
            for (int ny = y - 1; ny <= y + 1; ++ny)
                for (int nx = x - 1; nx <= x + 1; ++nx)
                    if (pixels.count({nx, ny}) && reached.insert({nx, ny}).second)
                        pending.push_back({nx, ny});
        }
        EXPECT_EQ(reached.size(), pixels.size()) << degrees << " degrees: the line is broken";
        // Pixel centres along a slanted line lie up to a diagonal apart.
        double reach = 0;
        for (const auto& [x, y] : pixels)
            reach = std::max(reach, (x - position.x) * dx + (y - position.y) * dy);
        EXPECT_GE(reach, 29.5 - std::sqrt(2.0)) << degrees << " degrees: the line falls short of its tip";
    }
}

TEST(Needles, AnAngleThatIsNoNumberDrawsNothing) {
    const Picture needle = pictureOf(5, 12, red);
    host::PictureImages images;
    for (const double angle : {NAN, INFINITY, -INFINITY}) {
        Canvas canvas(40, 40);
        EXPECT_FALSE(host::drawNeedle(canvas, images, needle, {20, 20}, {2, 8}, angle));
        EXPECT_TRUE(pixelsOf(canvas, red).empty());
    }
}

// The course pointer and deviation bar pair of a navigation display in
// small: a needle whose two-pixel line stands on the pivot column and the
// one right of it, and a texture whose two-pixel bar is centred on the
// texture centre, seen through an odd-sized window whose middle is the
// pivot's pixel centre.
struct CoursePair {
    Picture pointer = pictureOf(4, 41);
    Picture texture = pictureOf(64, 64);
    Picture window = pictureOf(63, 63, Colour{1, 1, 1});
    Point pivotPosition{40, 40};
    Point pointerPivot{1, 20};
    Point windowPosition{40 - 31, 40 - 31};
    CoursePair() {
        for (int y = 0; y < 41; ++y) {
            paint(pointer, 1, y, white);
            paint(pointer, 2, y, white);
        }
        for (int y = 12; y < 52; ++y) {
            paint(texture, 31, y, white);
            paint(texture, 32, y, white);
        }
    }
    std::set<std::pair<int, int>> needleAt(double degrees) {
        Canvas canvas(81, 81);
        host::PictureImages images;
        host::drawNeedle(canvas, images, pointer, pivotPosition, pointerPivot, degrees);
        return middleOf(pixelsOf(canvas, white), degrees);
    }
    std::set<std::pair<int, int>> spriteAt(double turn, double shiftX = 0, double shiftY = 0) {
        Canvas canvas(81, 81);
        host::PictureImages images;
        host::drawSprite(canvas, images, texture, window, windowPosition,
                         {shiftX, shiftY, turn, 1.0, 1.0, {32, 32}});
        return pixelsOf(canvas, white);
    }
    // The part of a pixel set within 16 pixels of the pivot along the line
    // at `degrees`, leaving out the ends, whose lengths differ.
    std::set<std::pair<int, int>> middleOf(const std::set<std::pair<int, int>>& pixels,
                                           double degrees) const {
        const double radians = degrees * std::numbers::pi / 180.0;
        std::set<std::pair<int, int>> middle;
        for (const auto& [x, y] : pixels) {
            const double px = x - pivotPosition.x, py = y - pivotPosition.y;
            if (std::abs(px * std::sin(radians) - py * std::cos(radians)) <= 16) middle.insert({x, y});
        }
        return middle;
    }
};

double farthest(const std::set<std::pair<int, int>>& from, const std::set<std::pair<int, int>>& to) {
    double worst = 0;
    for (const auto& [x, y] : from) {
        double nearest = INFINITY;
        for (const auto& [tx, ty] : to)
            nearest = std::min(nearest, std::hypot(double(tx - x), double(ty - y)));
        worst = std::max(worst, nearest);
    }
    return worst;
}

TEST(Sprites, ABarTurnedByMinusTheCourseLinesUpWithTheNeedleTurnedByIt) {
    CoursePair pair;
    constexpr double spriteRotationScale = -1.0;
    for (const double course : {0.0, 90.0, 180.0, 270.0, -90.0}) {
        const auto needle = pair.needleAt(course);
        const auto bar = pair.middleOf(pair.spriteAt(course * spriteRotationScale), course);
        EXPECT_EQ(bar, needle) << "course " << course;
        EXPECT_EQ(needle.size(), 2u * 33u) << "course " << course;
    }
    for (const double course : {10.0, 17.0, 45.0, 123.0, 200.0, 333.0, -340.0}) {
        const auto needle = pair.needleAt(course);
        const auto bar = pair.middleOf(pair.spriteAt(course * spriteRotationScale), course);
        ASSERT_FALSE(bar.empty());
        // The pointer's line lies half a pixel right of its pivot, the bar is
        // centred on its texture centre: they may part by one pixel, no more.
        EXPECT_LE(farthest(bar, needle), 1.0) << "course " << course;
        EXPECT_LE(farthest(needle, bar), 1.0) << "course " << course;
        // Turned the needle's way, the bar would stand elsewhere.
        const auto wrongSense = pair.middleOf(pair.spriteAt(course), course);
        EXPECT_GT(farthest(wrongSense, needle), 3.0) << "course " << course;
    }
}

TEST(Sprites, ShiftMovesAlongTheTexturesOwnAxesBeforeTheTurn) {
    CoursePair pair;
    const auto atRest = pair.spriteAt(0);
    const auto moved = [&](int dx, int dy) {
        std::set<std::pair<int, int>> result;
        for (const auto& [x, y] : atRest) result.insert({x + dx, y + dy});
        return result;
    };
    EXPECT_EQ(pair.spriteAt(0, 5, 0), moved(5, 0));  // positive x to the right
    EXPECT_EQ(pair.spriteAt(0, 0, 3), moved(0, 3));  // positive y down
    EXPECT_EQ(pair.spriteAt(0, -7, 0), moved(-7, 0));
    // Turned a quarter clockwise (sprite turn -90), the texture's x axis points
    // down; turned counter-clockwise (+90), it points up.
    const auto clockwise = pair.spriteAt(-90);
    const auto counterClockwise = pair.spriteAt(90);
    const auto shifted = [](const std::set<std::pair<int, int>>& pixels, int dy) {
        std::set<std::pair<int, int>> result;
        for (const auto& [x, y] : pixels) result.insert({x, y + dy});
        return result;
    };
    EXPECT_EQ(pair.spriteAt(-90, 5, 0), shifted(clockwise, 5));
    EXPECT_EQ(pair.spriteAt(90, 5, 0), shifted(counterClockwise, -5));
}

TEST(Sprites, ShowOnlyThroughTheWindowAndNotWhereTheTextureIsBlack) {
    CoursePair pair;
    // A window open only on its left half.
    for (int y = 0; y < 63; ++y)
        for (int x = 32; x < 63; ++x) paint(pair.window, x, y, Colour{0, 0, 0});
    Canvas canvas(81, 81, 0, 0, grey);
    host::PictureImages images;
    ASSERT_TRUE(host::drawSprite(canvas, images, pair.texture, pair.window, pair.windowPosition,
                                 {0, 0, 0, 1.0, 1.0, {32, 32}}));
    // The bar's columns land on gauge columns 40 and 41; only 40 lies in the open half.
    EXPECT_EQ(canvas.at(40, 40), white);
    EXPECT_EQ(canvas.at(41, 40), grey);
    EXPECT_EQ(canvas.at(30, 40), grey);  // black texture: the grey beneath shows
    EXPECT_EQ(pixelsOf(canvas, white).size(), 40u);
    // Shifted far beyond the window, nothing shows and nothing breaks.
    Canvas far(81, 81, 0, 0, grey);
    EXPECT_TRUE(host::drawSprite(far, images, pair.texture, pair.window, pair.windowPosition,
                                 {1e12, -1e12, 33, 1.0, 1.0, {32, 32}}));
    EXPECT_TRUE(pixelsOf(far, white).empty());
}

TEST(Sprites, MotionThatIsNoNumberOrAFlatTextureDrawsNothing) {
    CoursePair pair;
    host::PictureImages images;
    const host::SpriteMotion unusable[] = {
        {NAN, 0, 0, 1, 1, {32, 32}}, {0, INFINITY, 0, 1, 1, {32, 32}}, {0, 0, -INFINITY, 1, 1, {32, 32}},
        {0, 0, 0, 0.0, 1, {32, 32}}, {0, 0, 0, 1, NAN, {32, 32}},
    };
    for (const auto& motion : unusable) {
        Canvas canvas(81, 81);
        EXPECT_FALSE(
            host::drawSprite(canvas, images, pair.texture, pair.window, pair.windowPosition, motion));
        EXPECT_TRUE(pixelsOf(canvas, white).empty());
    }
}

}  // namespace
