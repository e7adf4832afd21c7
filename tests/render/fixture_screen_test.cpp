// The fixture module's screen as the host draws it at each drawElements:
// tree order, Hidden, icons, needles, the sprite and the texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "drawn_panel.h"
#include "fixture.h"

namespace {

using drawn::DrawnPanel;
using host::Canvas;
using host::Colour;

constexpr Colour grey{64, 64, 64};
constexpr Colour white{255, 255, 255};
constexpr Colour red{255, 0, 0};
constexpr Colour blue{0, 0, 255};
constexpr Colour cyan{0, 255, 255};
constexpr Colour magenta{255, 0, 255};
constexpr Colour yellow{255, 255, 0};
constexpr Colour purple{128, 0, 255};
constexpr Colour green{0, 255, 0};

TEST(FixtureScreen, TheBackgroundHasTheGaugeSizeAndItsOwnTransparency) {
    DrawnPanel drawn(MODULE_FIXTURE);
    const Canvas& screen = drawn.frames();
    EXPECT_EQ(screen.width(), 40);
    EXPECT_EQ(screen.height(), 30);
    EXPECT_EQ(screen.at(0, 0), Colour{});           // transparent, nothing beneath
    EXPECT_EQ(screen.at(5, 1), (Colour{8, 8, 8}));  // near-black covers
    EXPECT_EQ(screen.at(38, 28), grey);
    // The first selector picture over the background: its pure black shows
    // the grey beneath, its near-black covers it.
    EXPECT_EQ(screen.at(2 + 7, 2 + 7), grey);
    EXPECT_EQ(screen.at(2 + 6, 2 + 7), (Colour{1, 1, 1}));
    EXPECT_EQ(screen.at(5, 5), blue);
}

struct IconCase {
    double value;
    Colour shown;
};

class SelectorIcon : public testing::TestWithParam<IconCase> {};

// Picture k is id + 3k; -1 and results beyond the three pictures draw nothing.
TEST_P(SelectorIcon, ShowsThePictureItsCallbackChose) {
    DrawnPanel drawn(MODULE_FIXTURE);
    drawn.panel.variables().setDouble(66, GetParam().value);
    EXPECT_EQ(drawn.frames().at(5, 5), GetParam().shown) << "index " << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Indexes, SelectorIcon,
                         testing::Values(IconCase{0, blue}, IconCase{1, cyan}, IconCase{2, magenta},
                                         IconCase{-1, grey}, IconCase{3, grey}, IconCase{1.5, cyan},
                                         IconCase{NAN, grey}));

TEST(FixtureScreen, AOnePictureIconShowsItsPictureForOne) {
    DrawnPanel drawn(MODULE_FIXTURE);
    EXPECT_EQ(drawn.frames().at(35, 3), grey);  // -1: no picture
    ASSERT_TRUE(drawn.panel.click(35, 5));      // the mode toggle: the lamp's callback returns 1
    EXPECT_EQ(drawn.frames().at(35, 3), purple);
    ASSERT_TRUE(drawn.panel.click(35, 5));
    EXPECT_EQ(drawn.frames().at(35, 3), grey);
}

struct TipCase {
    double degrees;
    int x;
    int y;
};

class PointerTip : public testing::TestWithParam<TipCase> {};

// The pointer turns about its pivot (2,8), which lies on (20,15); its white
// tip is 8 pixels from the pivot.
TEST_P(PointerTip, LiesOnTheExpectedPixel) {
    DrawnPanel drawn(MODULE_FIXTURE);
    drawn.panel.variables().setDouble(65, GetParam().degrees);
    drawn.panel.variables().setDouble(67, -1);  // hides the white readout
    const Canvas& screen = drawn.frames();
    EXPECT_EQ(screen.at(GetParam().x, GetParam().y), white) << GetParam().degrees << " degrees";
    EXPECT_EQ(screen.at(20, 15), red);
    int whites = 0;
    for (int y = 5; y < 26; ++y)
        for (int x = 10; x < 31; ++x)
            if (screen.at(x, y) == white && y != 20) ++whites;  // row 20 holds the sprite's white bar
    EXPECT_EQ(whites, 1);
}

INSTANTIATE_TEST_SUITE_P(Angles, PointerTip,
                         testing::Values(TipCase{0, 20, 7}, TipCase{90, 28, 15}, TipCase{180, 20, 23},
                                         TipCase{-90, 12, 15}, TipCase{360, 20, 7}));

TEST(FixtureScreen, AHiddenElementIsNotDrawnWhileTheElementsAfterItAre) {
    DrawnPanel drawn(MODULE_FIXTURE);
    EXPECT_EQ(drawn.frames().at(20, 12), red);
    // Index 2 hides the pointer; the selector after it in the tree still draws.
    drawn.panel.variables().setDouble(66, 2);
    const Canvas& screen = drawn.frames();
    EXPECT_EQ(screen.at(20, 12), grey);
    EXPECT_EQ(screen.at(5, 5), magenta);
    // The panel light is hidden while registered variable 81 is not positive;
    // the lamp in its next list is drawn by its own bit.
    ASSERT_TRUE(drawn.panel.click(35, 5));
    EXPECT_EQ(drawn.frames().at(34, 22), grey);
    EXPECT_EQ(drawn.frames().at(35, 3), purple);
    drawn.panel.variables().setDouble(81, 1);
    EXPECT_EQ(drawn.frames().at(34, 22), yellow);
}

// The white bar of the sprite's texture (its row 16) through an all-open
// window at (4,4): x source token 69 (scale 1), turn token 70 (scale -1).
struct SpriteCase {
    const char* what;
    double shift;
    double turn;
    std::set<std::pair<int, int>> bar;
};

std::set<std::pair<int, int>> row(int y, int x0, int x1) {
    std::set<std::pair<int, int>> pixels;
    for (int x = x0; x <= x1; ++x) pixels.insert({x, y});
    return pixels;
}

std::set<std::pair<int, int>> column(int x, int y0, int y1) {
    std::set<std::pair<int, int>> pixels;
    for (int y = y0; y <= y1; ++y) pixels.insert({x, y});
    return pixels;
}

class CardSprite : public testing::TestWithParam<SpriteCase> {};

TEST_P(CardSprite, ShiftsAndTurnsItsTexture) {
    DrawnPanel drawn(MODULE_FIXTURE);
    drawn.panel.variables().setDouble(67, -1);  // hides the white readout
    drawn.panel.variables().setDouble(69, GetParam().shift);
    drawn.panel.variables().setDouble(70, GetParam().turn);
    const Canvas& screen = drawn.frames();
    std::set<std::pair<int, int>> shown;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            // The echo needle (columns 9 to 11) comes later in the tree and covers the bar there.
            if (screen.at(x, y) == host::Colour{255, 255, 255} && !(x >= 9 && x <= 11)) shown.insert({x, y});
    // The pointer's tip, at (20,7), is white too.
    auto expected = GetParam().bar;
    shown.erase({20, 7});
    expected.erase({20, 7});
    for (int x = 9; x <= 11; ++x)
        for (int y = 0; y < 30; ++y) expected.erase({x, y});
    EXPECT_EQ(shown, expected) << GetParam().what;
}

// A turn result of 90 times the scale -1 turns the texture a quarter
// clockwise; the bar's row, just below the texture centre, becomes the
// column just left of it. The canvas ends at row 29.
INSTANTIATE_TEST_SUITE_P(
    Motions, CardSprite,
    testing::Values(SpriteCase{"at rest", 0, 0, row(20, 4, 35)},
                    SpriteCase{"shifted right, cut by the window", 3, 0, row(20, 7, 35)},
                    SpriteCase{"shifted left", -5, 0, row(20, 4, 30)},
                    SpriteCase{"turned a quarter", 0, 90, column(19, 4, 29)},
                    SpriteCase{"turned, then shifted along the turned axis", 3, 90, column(19, 7, 29)},
                    SpriteCase{"turned the other way and shifted back", -3, -90, column(20, 7, 29)}));

// The readout prints its value; hidden (value -1) it is not drawn, which
// leaves what the text alone adds.
std::set<std::pair<int, int>> textPixels(DrawnPanel& drawn, double value, Colour* colour) {
    drawn.panel.variables().setDouble(67, -1);
    const Canvas without = drawn.frames().copy();
    drawn.panel.variables().setDouble(67, value);
    const Canvas& with = drawn.frames();
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.at(x, y) != without.at(x, y)) {
                pixels.insert({x, y});
                *colour = with.at(x, y);
            }
    return pixels;
}

TEST(FixtureScreen, TheReadoutIsCentredInItsBoxInItsColourOfTheMoment) {
    DrawnPanel drawn(MODULE_FIXTURE);
    drawn.panel.variables().setDouble(70, 90);  // the sprite's bar out of the readout's rows
    Colour colour;
    const auto pixels = textPixels(drawn, 5, &colour);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(colour, white);
    int x0 = 99, x1 = -1, y0 = 99, y1 = -1;
    for (const auto& [x, y] : pixels) {
        x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
        EXPECT_TRUE(x >= 0 && x < 20 && y >= 20 && y < 30) << "outside the box: " << x << "," << y;
    }
    EXPECT_NEAR((x0 + x1) / 2.0, 10.0, 1.5);
    EXPECT_NEAR((y0 + y1) / 2.0, 25.0, 2.0);
    // The callback turns the text green while token 68 is positive.
    drawn.panel.variables().setDouble(68, 1);
    const auto greenPixels = textPixels(drawn, 5, &colour);
    EXPECT_EQ(colour, green);
    EXPECT_EQ(greenPixels, pixels);
    EXPECT_TRUE(drawn.panel.warnings().empty());
}

TEST(FixtureScreen, AMissingFaceFallsBackWithOneWarning) {
    DrawnPanel drawn(MODULE_FIXTURE);
    auto* readout = reinterpret_cast<gauge::StringElement*>(drawn.panel.element(fixture::readout).record);
    const std::string original(readout->fontFace);
    std::snprintf(readout->fontFace, sizeof readout->fontFace, "%s", "No Such Face Qwzx");
    drawn.panel.variables().setDouble(70, 90);
    Colour colour;
    const auto pixels = textPixels(drawn, 42, &colour);
    drawn.frames(3);
    std::snprintf(readout->fontFace, sizeof readout->fontFace, "%s", original.c_str());
    EXPECT_FALSE(pixels.empty());
    ASSERT_EQ(drawn.panel.warnings().size(), 1u);
    EXPECT_NE(drawn.panel.warnings()[0].find("\"No Such Face Qwzx\" is not installed"), std::string::npos)
        << drawn.panel.warnings()[0];
}

TEST(FixtureScreen, ANeedleAngleThatIsNoNumberLeavesThePointerOutAndWarnsOnce) {
    DrawnPanel drawn(MODULE_FIXTURE);
    drawn.panel.variables().setDouble(65, NAN);
    const Canvas& screen = drawn.frames(3);
    EXPECT_EQ(screen.at(20, 15), grey);
    ASSERT_EQ(drawn.panel.warnings().size(), 1u);
    EXPECT_NE(drawn.panel.warnings()[0].find("element 2 (needle)"), std::string::npos);
}

TEST(FixtureScreen, TheOutsideCanvasHoldsEveryElementAndOutlinesTheMouseAreas) {
    DrawnPanel drawn(MODULE_FIXTURE, host::RenderOptions{.outside = true});
    const Canvas& screen = drawn.frames();
    // The echo needle, turning about (10,25) with its pivot 9 rows down its
    // 10-row picture, can reach below the background.
    EXPECT_LT(screen.originX(), 1);
    EXPECT_GT(screen.originY() + screen.height(), 30);
    EXPECT_EQ(screen.at(screen.originX(), screen.originY() + screen.height() - 1), host::panelColour);
    EXPECT_EQ(screen.at(0, 0), Colour{});  // the gauge's own transparent corner
    // The child area (30,0) 10 x 10, outlined.
    EXPECT_EQ(screen.at(30, 0), host::mouseAreaColour);
    EXPECT_EQ(screen.at(39, 9), host::mouseAreaColour);
    EXPECT_EQ(screen.at(35, 9), host::mouseAreaColour);
    EXPECT_EQ(screen.at(35, 5), grey);
}

TEST(FixtureScreen, RenderDrawsTheTreeAsTheLastDrawingLeftIt) {
    DrawnPanel drawn(MODULE_FIXTURE);
    drawn.panel.variables().setDouble(65, 180);
    const Canvas& attached = drawn.frames();
    const Canvas again = host::render(drawn.panel);
    ASSERT_EQ(again.width(), attached.width());
    for (int y = 0; y < again.height(); ++y)
        for (int x = 0; x < again.width(); ++x) ASSERT_EQ(again.at(x, y), attached.at(x, y)) << x << "," << y;
    EXPECT_EQ(again.at(20, 23), white);
    const Canvas outside = host::render(drawn.panel, {.outside = true});
    EXPECT_GT(outside.height(), again.height());
}

TEST(FixtureScreen, DrawsAtEachDrawingOnly) {
    DrawnPanel drawn(MODULE_FIXTURE);
    EXPECT_FALSE(drawn.renderer.hasDrawn());
    drawn.panel.update();
    EXPECT_FALSE(drawn.renderer.hasDrawn());
    drawn.panel.draw();
    ASSERT_TRUE(drawn.renderer.hasDrawn());
    EXPECT_EQ(drawn.renderer.canvas().at(20, 7), white);
}

}  // namespace
