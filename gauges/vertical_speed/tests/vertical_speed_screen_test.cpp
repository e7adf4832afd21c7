// The vertical speed scale on the screen: which pointer pictures and which
// readouts the host draws for a rate.
#include <gtest/gtest.h>

#include <cmath>

#include "drawn_panel.h"

namespace {

using drawn::DrawnPanel;
using host::Canvas;
using host::Colour;

constexpr double feetPerMinutePerUnit = 0.7689468503937007;

// The token 65 value (1/256 m/s) that the gauge reads as `fpm` ft/min.
double rateFor(double fpm) {
    double value = fpm / feetPerMinutePerUnit;
    // The division can round to a value whose product truncates to one foot less, so step away
    // from zero, one representable double at a time, until it reads as fpm. 2000 gives about
    // 2600.96. fpm must be a whole number, or the loop would not end; 0 passes at once.
    while (std::trunc(value * feetPerMinutePerUnit) != fpm)
        value = std::nextafter(value, fpm > 0 ? INFINITY : -INFINITY);
    return value;
}

// Every covering pixel of `picture` is on the screen with its top-left at (0,y).
int mismatches(const Canvas& screen, const host::Picture& picture, int top, int firstRow, int lastRow) {
    // Rows count within the picture, so row y is compared with screen row top + y. Transparent
    // pixels are skipped, because there the screen shows what was drawn beneath.
    int wrong = 0;
    for (int y = firstRow; y <= lastRow; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (!picture.transparentAt(x, y) && screen.at(x, top + y) != picture.at(x, y)) ++wrong;
    return wrong;
}

struct RateCase {
    double fpm;
    int upper;
    int lower;
};

class PelmarPointers : public testing::TestWithParam<RateCase> {};

TEST_P(PelmarPointers, ShowTheirChosenPictures) {
    DrawnPanel drawn(MODULE_VERTICAL_SPEED);
    drawn.panel.variables().setDouble(65, rateFor(GetParam().fpm));
    const Canvas& screen = drawn.frames();
    ASSERT_EQ(screen.width(), 11);
    ASSERT_EQ(screen.height(), 119);
    // Ids within a half go up in steps of 3: upper picture 19 is 8189 + 57 = 8246.
    const host::Picture& upper = drawn.panel.picture(8189 + 3 * GetParam().upper);
    const host::Picture& lower = drawn.panel.picture(12285 + 3 * GetParam().lower);
    // The upper pointer is drawn after the lower one and covers it on row 59.
    EXPECT_EQ(mismatches(screen, upper, 1, 0, 58), 0) << GetParam().fpm << " ft/min";
    // The lower picture's row 0 also falls on screen row 59, so the check starts at its row 1,
    // screen row 60.
    EXPECT_EQ(mismatches(screen, lower, 59, 1, 58), 0) << GetParam().fpm << " ft/min";
    // Row 58 placed from 1 is screen row 59, the shared one; checking it alone makes a wrong
    // drawing order show as a failure of its own.
    EXPECT_EQ(mismatches(screen, upper, 1, 58, 58), 0) << GetParam().fpm << " ft/min";
}

INSTANTIATE_TEST_SUITE_P(Rates, PelmarPointers,
                         testing::Values(RateCase{0, 1, 0}, RateCase{2000, 19, 0}, RateCase{-2000, 0, 19},
                                         RateCase{-5, 1, 1}, RateCase{500, 7, 0}, RateCase{3100, 26, 0},
                                         RateCase{-7000, 0, 27}));

TEST(PelmarScreen, TwoThousandFeetPerMinuteShowsUpperPicture19) {
    DrawnPanel drawn(MODULE_VERTICAL_SPEED);
    drawn.panel.variables().setDouble(65, 2601);  // about 2,000 ft/min
    const Canvas& screen = drawn.frames();
    EXPECT_EQ(mismatches(screen, drawn.panel.picture(8246), 1, 0, 58), 0);
    // and a picture 19 differs from picture 18 somewhere, so the check can fail
    EXPECT_GT(mismatches(screen, drawn.panel.picture(8243), 1, 0, 58), 0);
}

struct ReadoutCase {
    double fpm;
    Colour colour;
    // The boxes start at -1 and 109 and are 11 high, so the strip's 119 rows cut them to 0 to 9
    // and 109 to 118.
    int firstRow;  // the readout's box rows
    int lastRow;
};

class PelmarReadouts : public testing::TestWithParam<ReadoutCase> {};

TEST_P(PelmarReadouts, PrintHighRatesCentredInTheirColour) {
    DrawnPanel drawn(MODULE_VERTICAL_SPEED);
    drawn.panel.variables().setDouble(65, rateFor(GetParam().fpm));
    const Canvas& screen = drawn.frames();
    // x0 and x1 start crossed over. With no matching pixel they would still give a centre of 5.5,
    // so the count check is what catches missing text.
    int count = 0, x0 = 11, x1 = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.at(x, y) == GetParam().colour) {
                // A pixel of the readout's colour outside the box fails, even one that belongs to
                // a pointer or the background.
                EXPECT_TRUE(y >= GetParam().firstRow && y <= GetParam().lastRow) << x << "," << y;
                ++count;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
            }
    EXPECT_GT(count, 6) << GetParam().fpm << " ft/min";
    EXPECT_NEAR((x0 + x1) / 2.0, 5.5, 1.5) << GetParam().fpm << " ft/min";
    EXPECT_TRUE(drawn.panel.warnings().empty());
}

INSTANTIATE_TEST_SUITE_P(Rates, PelmarReadouts,
                         testing::Values(ReadoutCase{3100, {0, 255, 0}, 0, 9},
                                         ReadoutCase{-5999, {0, 255, 0}, 109, 118},
                                         ReadoutCase{6001, {255, 128, 0}, 0, 9},
                                         ReadoutCase{-7000, {255, 128, 0}, 109, 118}));

// 2000 ft/min is 20 hundreds, and the green readout starts at 31.
TEST(PelmarScreen, BelowTheReadoutRangesNoTextIsDrawn) {
    DrawnPanel drawn(MODULE_VERTICAL_SPEED);
    drawn.panel.variables().setDouble(65, rateFor(2000));
    const Canvas& screen = drawn.frames();
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            EXPECT_NE(screen.at(x, y), (Colour{0, 255, 0}));
            EXPECT_NE(screen.at(x, y), (Colour{255, 128, 0}));
        }
}

}  // namespace
