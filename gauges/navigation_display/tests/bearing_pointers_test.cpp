// Bearing marks on the arc and the rose bearing pointers: the first VOR's
// arithmetic in both heading halves and outside 0 to 360, the strict windows
// of the other marks, the selectors' choice, the rose pointers' flags and
// the knob pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "navigation_display_panel.h"

namespace {

using namespace navigation_display_test;

struct FirstVorCase {
    double heading;
    double bearing;  // degrees; token 25 carries 182 units a degree
    double head;
    bool headShown;
    double tail;
    bool tailShown;
};

TEST(FirstVorMarks, HeadAndTailInBothHeadingHalvesAndOutside) {
    const FirstVorCase cases[] = {
        {90, 300, 30, true, 210, false},    // R = 300 - 90 - 180; T = 300 - 90 - 360 + 360
        {0, 200, 20, true, 200, false},     // heading 0 uses the first half
        {360, 200, 20, true, 200, false},   // heading 360 the second
        {120, 100, 160, false, -20, true},  // T = 100 - 120 - 360 + 360 stays negative
        {10, 340, 150, false, 330, true},   // T in the tail's second window, 315 to 360
        {180, 0, 0, false, 180, false},     // station dead ahead: R exactly 0
        {180, 45, 45, false, 225, false},   // window ends excluded
        {180, 315, 315, false, 135, false},
        {270, 100, 10, true, 190, false},    // second half: R = B - H + 180
        {200, 380, 360, false, 180, false},  // R exactly 360
        {200, 200, 180, false, 0, true},     // T exactly 0 lies inside the tail window
        {-10, 20, 20, true, 200, false},     // below 0: R = B, T = B - 180 + 360
        {400, 300, 300, false, 120, false},  // above 360
        {400, 330, 330, true, 150, false},
        {0, 179.5, 359.5, true, 179.5, false},  // R = -0.5, raised: a bearing just below 0 is raised too
    };
    for (const FirstVorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << " bearing " << c.bearing);
        Display display;
        display.setInteger(vor1Flag, 1);
        display.set(heading, c.heading);
        display.set(vor1Radial, 182 * c.bearing);
        display.settle();
        EXPECT_NEAR(display.result(arcVor1Head), c.head, 1e-9);
        EXPECT_NEAR(display.result(arcVor1Tail), c.tail, 1e-9);
        EXPECT_EQ(display.shown(arcVor1Head), c.headShown);
        EXPECT_EQ(display.shown(arcVor1Tail), c.tailShown);
    }
}

struct MarkCase {
    double bearing;
    double head;
    bool headShown;
    double tail;
    bool tailShown;
};

void checkMarks(int token, std::size_t headRow, std::size_t tailRow, const std::vector<MarkCase>& cases,
                bool chooseSecondVor) {
    Display display;
    if (chooseSecondVor) display.clickRightSelector();
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "bearing " << c.bearing);
        display.set(token, c.bearing);
        display.frame();
        EXPECT_EQ(display.result(headRow), c.head);
        EXPECT_EQ(display.result(tailRow), c.tail);
        EXPECT_EQ(display.shown(headRow), c.headShown);
        EXPECT_EQ(display.shown(tailRow), c.tailShown);
    }
}

TEST(SecondVorMarks, StrictWindowsForBearingsFromZeroTo360) {
    checkMarks(vor2Bearing, arcVor2Head, arcVor2Tail,
               {
                   {0, 0, false, -180, false},  // dead ahead: the head is hidden
                   {0.5, 0.5, true, -179.5, false},
                   {44.9, 44.9, true, 44.9 - 180, false},
                   {45, 45, false, -135, false},
                   {135, 135, false, -45, false},
                   {135.5, 135.5, false, -44.5, true},
                   {180, 180, false, 0, true},  // dead astern: the tail shows
                   {224.5, 224.5, false, 44.5, true},
                   {225, 225, false, 45, false},
                   {315, 315, false, 135, false},
                   {315.5, 315.5, true, 135.5, false},
                   {360, 360, false, 180, false},
                   {-10, -10, false, -190, false},  // no reduction
               },
               true);
}

TEST(AdfMarks, StrictWindowsForBearingsFromMinus180To180) {
    checkMarks(adfBearing, arcAdfHead, arcAdfTail,
               {
                   {0, 0, true, -180, false},
                   {44.5, 44.5, true, -135.5, false},
                   {45, 45, false, -135, false},
                   {-45, -45, false, -225, false},
                   {-44.5, -44.5, true, -224.5, false},
                   {170, 170, false, -10, true},
                   {180, 180, false, 0, false},  // dead astern: the tail is hidden
                   {-170, -170, false, -350, true},
                   {-180, -180, false, -360, false},
                   {135.5, 135.5, false, -44.5, true},
                   {135, 135, false, -45, false},
                   {-135, -135, false, -315, false},
                   {-135.5, -135.5, false, -315.5, true},
                   {300, 300, false, 120, false},  // no reduction
               },
               false);
}

TEST(Selectors, WhichSourcesTheArcMarksShow) {
    struct Case {
        bool leftAdf;
        bool rightVor2;
        bool vor1, vor2, adf;
    };
    const Case cases[] = {
        {false, false, true, false, true},
        {false, true, true, true, false},
        {true, false, false, false, true},
        {true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.leftAdf << " right " << c.rightVor2);
        Display display;
        display.setInteger(vor1Flag, 1);
        display.set(vor1Radial, 182 * 200);  // every head 20 degrees right, flags unset
        display.set(vor2Bearing, 20);
        display.set(adfBearing, 20);
        if (c.leftAdf) display.clickLeftSelector();
        if (c.rightVor2) display.clickRightSelector();
        display.settle();
        EXPECT_EQ(display.shown(arcVor1Head), c.vor1);
        EXPECT_EQ(display.shown(arcVor2Head), c.vor2);
        EXPECT_EQ(display.shown(arcAdfHead), c.adf);
        // The lever points right for a VOR, left for the ADF.
        EXPECT_EQ(display.shownPicture(leftKnob), c.leftAdf ? 12368 : 12371);
        EXPECT_EQ(display.shownPicture(rightKnob), c.rightVor2 ? 12371 : 12368);
        // Tails, turned round, stay out of their windows.
        for (const std::size_t tail : {arcVor1Tail, arcVor2Tail, arcAdfTail})
            EXPECT_TRUE(display.hidden(tail));
    }
}

TEST(RosePointers, ShowWhileTheirSourceGivesData) {
    struct Case {
        double vor2FlagValue;
        double adfFlagValue;
        bool vor2, adf;
    };
    // A flag that is not a number: the second VOR is not at least 1.0, the
    // ADF's flag is not 0.0; each follows a case that showed the other way.
    const double notANumber = std::nan("");
    const Case cases[] = {
        {0.5, 0.0, false, false},  {notANumber, notANumber, false, true},
        {1.0, 1.0, true, true},    {notANumber, 0.0, false, false},
        {2.0, -1.0, true, true},   {0.0, 0.5, false, true},
        {0.999, 1.0, false, true},
    };
    Display display;
    display.clickMode();
    display.set(vor2Bearing, 123.5);
    display.set(adfBearing, -77);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "58 = " << c.vor2FlagValue << ", 20 = " << c.adfFlagValue);
        display.set(vor2Flag, c.vor2FlagValue);
        display.set(adfFlag, c.adfFlagValue);
        display.settle();
        EXPECT_EQ(display.shown(roseVor2), c.vor2);
        EXPECT_EQ(display.shown(roseAdf), c.adf);
        EXPECT_EQ(display.result(roseVor2), 123.5);
        EXPECT_EQ(display.result(roseAdf), -77);
        // Rose mode hides every arc mark, whatever the selectors.
        for (const std::size_t mark :
             {arcVor1Head, arcVor1Tail, arcVor2Head, arcVor2Tail, arcAdfHead, arcAdfTail})
            EXPECT_TRUE(display.hidden(mark));
    }
    // In arc mode the rose pointers are hidden, whatever their flags.
    display.clickMode();
    display.frame();
    EXPECT_TRUE(display.hidden(roseVor2));
    EXPECT_TRUE(display.hidden(roseAdf));
}

TEST(RosePointers, ArcModeMarksIgnoreTheFlags) {
    Display display;
    display.clickRightSelector();
    display.clickLeftSelector();  // second VOR and ADF
    display.set(vor2Bearing, 10);
    display.set(adfBearing, -10);
    display.set(vor2Flag, 0);
    display.set(adfFlag, 0);
    display.settle();
    EXPECT_TRUE(display.shown(arcVor2Head));
    EXPECT_TRUE(display.shown(arcAdfHead));
}

}  // namespace
