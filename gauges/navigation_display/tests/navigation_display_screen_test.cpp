// The navigation display on the screen: a heading label and the compass
// card where their angle puts them, bearing marks and pointers on the side
// and in the sense of their bearing.
#include <gtest/gtest.h>

#include "drawn_panel.h"

namespace {

using drawn::DrawnPanel;
using host::Canvas;
using host::Colour;

constexpr Colour adfGreen{64, 255, 64};

// A gauge rectangle that a check leaves out (an element drawn on top).
struct Box {
    int x0, y0, x1, y1;  // x0 <= x < x1, y0 <= y < y1
    bool holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
constexpr Box nothing{0, 0, 0, 0};
constexpr Box roseAircraftSymbol{84, 89, 104, 109};

// Counts the covering pixels of a picture turned clockwise by a whole number
// of quarter turns about `pivot`, placed on `position`, that the screen
// does not show; and sets `compared` to how many it looked at.
int mismatchesTurned(const Canvas& screen, const host::Picture& picture, int pivotX, int pivotY,
                     int positionX, int positionY, int quarterTurns, Box skip, int& compared) {
    int wrong = 0;
    compared = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            if (picture.transparentAt(x, y)) continue;
            int dx = x - pivotX, dy = y - pivotY;
            for (int turn = 0; turn < quarterTurns; ++turn) {  // clockwise on a y-down screen
                const int turned = -dy;
                dy = dx;
                dx = turned;
            }
            const int gx = positionX + dx, gy = positionY + dy;
            if (skip.holds(gx, gy) || !screen.contains(gx, gy)) continue;
            ++compared;
            if (screen.at(gx, gy) != picture.at(x, y)) ++wrong;
        }
    return wrong;
}

TEST(VannickScreen, TheLabelOfThePresentHeadingStandsStraightUp) {
    for (const int label : {1, 10, 27}) {
        SCOPED_TRACE(testing::Message() << "label " << label);
        DrawnPanel drawn(MODULE_NAVIGATION_DISPLAY);
        drawn.panel.variables().setDouble(81, 10.0 * label);
        drawn.panel.variables().setDouble(39, 100);  // the ADF marks off the arc
        const Canvas& screen = drawn.frames(2);
        int compared = 0;
        // Pivot (5,143) on the arc centre (94,175): the picture's top-left at (89,32).
        EXPECT_EQ(mismatchesTurned(screen, drawn.panel.picture(8193 + label), 5, 143, 94, 175, 0, nothing,
                                   compared),
                  0);
        EXPECT_GT(compared, 10);
        // The neighbour's number is not what stands there.
        EXPECT_GT(mismatchesTurned(screen, drawn.panel.picture(8194 + label), 5, 143, 94, 175, 0, nothing,
                                   compared),
                  0);
    }
}

TEST(VannickScreen, ArcMarksStandOnTheSideOfTheirBearing) {
    for (const double bearing : {30.0, -30.0}) {
        SCOPED_TRACE(testing::Message() << "ADF bearing " << bearing);
        DrawnPanel drawn(MODULE_NAVIGATION_DISPLAY);
        drawn.panel.variables().setDouble(39, bearing);
        const Canvas& screen = drawn.frames(2);
        // The head reaches from 98 to 130 pixels out along the bearing, clockwise from up.
        const Box expected = bearing > 0 ? Box{138, 58, 165, 96} : Box{23, 58, 50, 96};
        int inside = 0, outside = 0;
        for (int y = 0; y < 181; ++y)
            for (int x = 0; x < 189; ++x)
                if (screen.at(x, y) == adfGreen) (expected.holds(x, y) ? inside : outside)++;
        EXPECT_GT(inside, 20);
        EXPECT_EQ(outside, 0);
    }
}

TEST(VannickScreen, RoseCardTurnsTheHeadingToTheTop) {
    // Heading 0 shows the card as drawn; heading 90 turns it a quarter
    // counter-clockwise (the card's angle is 360 - heading), so east is up.
    struct Case {
        double heading;
        int quarterTurns;
    };
    for (const Case c : {Case{0, 0}, Case{90, 3}, Case{180, 2}, Case{270, 1}}) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading);
        DrawnPanel drawn(MODULE_NAVIGATION_DISPLAY);
        drawn.panel.variables().setDouble(81, c.heading);
        drawn.panel.click(207, -84);
        const Canvas& screen = drawn.frames(3);
        const host::Picture& card = drawn.panel.picture(20512);
        int compared = 0;
        EXPECT_EQ(
            mismatchesTurned(screen, card, 80, 80, 92, 99, c.quarterTurns, roseAircraftSymbol, compared), 0);
        EXPECT_GT(compared, 500);
        // Turned the other way it would not match.
        if (c.quarterTurns % 2 == 1) {
            EXPECT_GT(mismatchesTurned(screen, card, 80, 80, 92, 99, 4 - c.quarterTurns, roseAircraftSymbol,
                                       compared),
                      50);
        }
    }
}

TEST(VannickScreen, RoseAdfPointerPointsAtItsBearing) {
    DrawnPanel drawn(MODULE_NAVIGATION_DISPLAY);
    drawn.panel.variables().setDouble(39, 90);
    drawn.panel.variables().setDouble(20, 1);
    drawn.panel.click(207, -84);
    const Canvas& screen = drawn.frames(3);
    const host::Picture& pointer = drawn.panel.picture(21252);
    int compared = 0;
    // A quarter turn clockwise: the head (the picture's top) points right.
    EXPECT_EQ(mismatchesTurned(screen, pointer, 5, 63, 92, 99, 1, roseAircraftSymbol, compared), 0);
    EXPECT_GT(compared, 40);
    EXPECT_GT(mismatchesTurned(screen, pointer, 5, 63, 92, 99, 3, roseAircraftSymbol, compared), 0);
}

}  // namespace
