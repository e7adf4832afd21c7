// The knobs beside the screen and what each mode shows: the toggles, the
// arc overlay with its corner masks, the rose mode's icons, the visibility
// step that ends every update, and registered values seen one update late.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "flag_watch.h"
#include "navigation_display_panel.h"

namespace {

using namespace navigation_display_test;

std::vector<std::size_t> allHeadingLabels() {
    std::vector<std::size_t> rows;
    for (int label = 0; label < 36; ++label) rows.push_back(headingLabelRow(label));
    return rows;
}

TEST(Toggles, TwoClicksOnEachAreaReturnItsValueToZero) {
    Display display;
    display.frame();
    EXPECT_EQ(display.result(arcOverlay), 0.0);
    EXPECT_EQ(display.shownPicture(leftKnob), 12371);
    EXPECT_EQ(display.shownPicture(rightKnob), 12368);

    // Mode: arc, rose, arc.
    ASSERT_TRUE(display.clickMode());
    display.frame();
    EXPECT_EQ(display.result(arcOverlay), -1.0);
    ASSERT_TRUE(display.clickMode());
    display.frame();
    EXPECT_EQ(display.result(arcOverlay), 0.0);

    // Each selector: its knob turns its lever and back.
    ASSERT_TRUE(display.clickLeftSelector());
    display.frame();
    EXPECT_EQ(display.shownPicture(leftKnob), 12368);
    EXPECT_EQ(display.shownPicture(rightKnob), 12368);
    ASSERT_TRUE(display.clickLeftSelector());
    display.frame();
    EXPECT_EQ(display.shownPicture(leftKnob), 12371);

    ASSERT_TRUE(display.clickRightSelector());
    display.frame();
    EXPECT_EQ(display.shownPicture(rightKnob), 12371);
    EXPECT_EQ(display.shownPicture(leftKnob), 12371);
    ASSERT_TRUE(display.clickRightSelector());
    display.frame();
    EXPECT_EQ(display.shownPicture(rightKnob), 12368);
}

// Kill resets no module state: a gauge installed again shows the knobs as
// they were left.
TEST(Toggles, KeepTheirStateAcrossKillAndANewInstall) {
    Display display;
    ASSERT_TRUE(display.clickMode());
    ASSERT_TRUE(display.clickLeftSelector());
    ASSERT_TRUE(display.clickRightSelector());
    display.panel.kill();
    display.panel.start();
    display.frame();
    EXPECT_EQ(display.result(arcOverlay), -1.0);
    EXPECT_EQ(display.shownPicture(leftKnob), 12368);
    EXPECT_EQ(display.shownPicture(rightKnob), 12371);
}

TEST(Toggles, AClickTakesEffectAtTheNextUpdate) {
    Display display;
    display.frame();
    display.clickMode();
    EXPECT_EQ(display.result(arcOverlay), 0.0);
    EXPECT_FALSE(display.hidden(leftCornerMask));
    display.frame();
    EXPECT_EQ(display.result(arcOverlay), -1.0);
    EXPECT_TRUE(display.hidden(leftCornerMask));
}

TEST(Toggles, ClicksBesideTheAreasReachNoToggle) {
    Display display;
    // Just outside each area's box, on every side of the mode area.
    for (const auto& [x, y] :
         {std::pair{183, -90}, std::pair{230, -90}, std::pair{200, -100}, std::pair{200, -69},
          std::pair{253, -60}, std::pair{269, -60}, std::pair{212, -60}, std::pair{200, -49}})
        EXPECT_FALSE(display.click(x, y)) << x << "," << y;
    // The corners inside each box do reach it.
    EXPECT_TRUE(display.click(184, -99));
    EXPECT_TRUE(display.click(229, -70));
    EXPECT_TRUE(display.click(254, -63));
    EXPECT_TRUE(display.click(211, -50));
    display.frame();
    // mode twice, right selector once, left selector once
    EXPECT_EQ(display.result(arcOverlay), 0.0);
    EXPECT_EQ(display.shownPicture(rightKnob), 12371);
    EXPECT_EQ(display.shownPicture(leftKnob), 12368);
}

TEST(Modes, WhatArcAndRoseModeShow) {
    Display display;
    display.set(heading, 90);
    display.settle();
    // Arc mode: the overlay's picture, the masks, labels in their windows;
    // no knob picture for the mode and no rose aircraft symbol.
    EXPECT_EQ(display.shownPicture(arcOverlay), 20480);
    EXPECT_TRUE(display.shown(leftCornerMask));
    EXPECT_TRUE(display.shown(rightCornerMask));
    EXPECT_EQ(display.shownPicture(modeKnob), -1);
    EXPECT_EQ(display.shownPicture(aircraftSymbol), -1);
    EXPECT_TRUE(display.shown(headingLabelRow(9)));
    EXPECT_TRUE(display.hidden(roseVor2));
    EXPECT_TRUE(display.hidden(roseAdf));
    EXPECT_EQ(display.shownPicture(leftKnob), 12371);
    EXPECT_EQ(display.shownPicture(rightKnob), 12368);

    display.clickMode();
    display.frame();
    EXPECT_EQ(display.shownPicture(arcOverlay), -1);
    EXPECT_TRUE(display.hidden(leftCornerMask));
    EXPECT_TRUE(display.hidden(rightCornerMask));
    EXPECT_EQ(display.shownPicture(modeKnob), 20496);
    EXPECT_EQ(display.shownPicture(aircraftSymbol), 20528);
    for (const std::size_t row : allHeadingLabels()) EXPECT_TRUE(display.hidden(row)) << row;
    for (const std::size_t row : {arcVor1Head, arcVor1Tail, arcVor2Head, arcVor2Tail, arcAdfHead, arcAdfTail})
        EXPECT_TRUE(display.hidden(row)) << row;
    // The knobs show their selectors in both modes.
    EXPECT_EQ(display.shownPicture(leftKnob), 12371);
    EXPECT_EQ(display.shownPicture(rightKnob), 12368);
    // The drawing leaves out what is hidden.
    const auto& drawn = display.panel.drawn();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), leftCornerMask), 0);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), modeKnob), 1);
}

TEST(Modes, ASelectorClickedInRoseModeShowsWhenArcModeReturns) {
    Display display;
    display.setInteger(vor1Flag, 1);
    display.set(heading, 0);
    display.set(vor1Radial, 182 * 200);  // the first VOR 20 degrees right
    display.set(adfBearing, -20);        // the ADF 20 degrees left
    display.settle();
    EXPECT_TRUE(display.shown(arcVor1Head));
    EXPECT_TRUE(display.shown(arcAdfHead));

    display.clickMode();
    display.frame();
    display.clickLeftSelector();  // the ADF on the left, in rose mode
    display.frame();
    EXPECT_EQ(display.shownPicture(leftKnob), 12368);
    EXPECT_TRUE(display.hidden(arcVor1Head));
    EXPECT_TRUE(display.hidden(arcAdfHead));

    display.clickMode();
    display.frame();
    EXPECT_TRUE(display.hidden(arcVor1Head));
    EXPECT_TRUE(display.shown(arcAdfHead));
}

TEST(VisibilityStep, AZeroFlagHidesTheFirstVorMarksAfterTheirCallbacksShowedThem) {
    struct Case {
        double radial;  // degrees, heading 0
        std::size_t mark;
        double angle;
    };
    // Bearing 200 puts the head at 20 degrees, bearing 20 the tail.
    for (const Case c : {Case{200, arcVor1Head, 20.0}, Case{20, arcVor1Tail, 20.0}}) {
        SCOPED_TRACE(testing::Message() << "tree index " << c.mark);
        Display display;
        display.set(vor1Radial, 182 * c.radial);
        display.setInteger(vor1Flag, 1);
        display.settle();
        ASSERT_TRUE(display.shown(c.mark));

        // The same values with the flag at zero: the mark's callback still
        // finds it in its window, and the step hides it at every update.
        display.setInteger(vor1Flag, 0);
        display.frame();
        for (int update = 0; update < 3; ++update) {
            display.frame();
            EXPECT_NEAR(display.result(c.mark), c.angle, 1e-9);
            EXPECT_TRUE(display.hidden(c.mark)) << update;
        }
        // The step reads the flag just refreshed: any flag but zero lets the
        // mark show again at once.
        display.setInteger(vor1Flag, -7);
        display.frame();
        EXPECT_TRUE(display.shown(c.mark));
    }
}

TEST(VisibilityStep, OnlyEverHides) {
    // With the flag set the step leaves the callbacks' decisions alone: a mark
    // out of its window stays hidden.
    Display display;
    display.setInteger(vor1Flag, 1);
    display.set(vor1Radial, 182 * 300);  // heading 0: head at 120, tail at -60
    display.settle();
    EXPECT_TRUE(display.hidden(arcVor1Head));
    EXPECT_TRUE(display.hidden(arcVor1Tail));
    EXPECT_TRUE(display.shown(arcAdfHead));  // bearing 0 from the unset token 39
}

TEST(LateValues, RegisteredFlagsReachTheCallbacksOneUpdateLate) {
    Display display;
    display.clickMode();
    display.set(adfBearing, 30);
    display.settle();
    EXPECT_TRUE(display.hidden(roseAdf));
    display.set(adfFlag, 1);
    display.frame();
    EXPECT_TRUE(display.hidden(roseAdf));  // read before the refresh that follows the update
    display.frame();
    EXPECT_TRUE(display.shown(roseAdf));
    // Element variables are refreshed by the host before their callbacks run.
    display.set(adfBearing, 31);
    display.frame();
    EXPECT_EQ(display.result(roseAdf), 31);
}

TEST(LateValues, TheFirstVorMarksLookTheHeadingUpForEachOther) {
    Display display;
    display.setInteger(vor1Flag, 1);
    display.set(heading, 90);
    display.set(vor1Radial, 182 * 300);
    display.settle();
    EXPECT_DOUBLE_EQ(display.result(arcVor1Head), 30.0);
    EXPECT_DOUBLE_EQ(display.result(arcVor1Tail), 210.0);

    // The tail comes first in the tree: it works with the heading of the end
    // of the previous update and fetches the new one, which the head uses.
    display.set(heading, 120);
    display.frame();
    EXPECT_DOUBLE_EQ(display.result(arcVor1Tail), 210.0);
    EXPECT_NEAR(display.result(arcVor1Head), 0.0, 1e-9);  // 300 - 120 - 180
    display.frame();
    EXPECT_DOUBLE_EQ(display.result(arcVor1Tail), 180.0);
}

// Every callback that hides or shows an element, in both modes and with
// each selector both ways, touches the Hidden bit alone.
TEST(VisibilityStep, ImageFlagsBesideHiddenStayAsStoredThroughEveryMode) {
    Display display;
    inspection::FlagWatch watch(display.panel);
    display.setText(vor1Ident, "TOU");
    display.setText(adfIdent, "KB");
    display.setText(vor2Ident, "GAI");
    display.set(vor1Radial, 90 * 182.0);
    display.set(vor2Bearing, 10);
    display.set(adfBearing, -20);
    display.set(groundSpeed, 240);
    for (int clicks = 0; clicks < 8; ++clicks) {
        // Arc or rose mode, and each selector on either source.
        if (clicks % 2 == 1) display.clickMode();
        if (clicks == 2 || clicks == 6) display.clickLeftSelector();
        if (clicks == 4 || clicks == 6) display.clickRightSelector();
        for (const int flag : {0, 1}) {
            display.setInteger(vor1Flag, flag);
            display.set(adfFlag, flag);
            display.set(vor2Flag, flag);
            display.setInteger(courseCode, flag == 1 ? 128 : 0);
            for (const double heading : {0.0, 95.0, 200.0, 310.0}) {
                display.set(heading, heading);
                display.set(course, heading + 40);
                display.set(vor1Distance, heading / 10);
                display.settle();
                watch.look("clicks " + std::to_string(clicks) + ", flags " + std::to_string(flag) +
                           ", heading " + std::to_string(heading));
            }
        }
    }
    const auto toggled = watch.toggled();
    // The arc's corner masks and marks, the rose's card, course set,
    // deviation scale and pointers, the first VOR's readouts and the source
    // panels' texts.
    const std::vector<std::size_t> hiddenAndShown = {
        rightCornerMask, leftCornerMask,  arcVor2Head,    arcAdfHead,  identReadout,
        courseReadout,   distanceReadout, distanceUnit,   timeReadout, roseCard,
        cyanBar,         cyanPointer,     deviationScale, roseVor2,    roseAdf,
        leftDistance,    leftIdent,       rightDistance,  rightIdent};
    for (const std::size_t row : hiddenAndShown)
        EXPECT_NE(std::find(toggled.begin(), toggled.end(), row), toggled.end()) << "tree index " << row;
    EXPECT_EQ(watch.changes(), std::vector<std::string>{});
}

TEST(LateValues, TokenFiftyTwoChangesNothing) {
    Display display;
    display.setInteger(vor1Flag, 1);
    display.set(heading, 45);
    display.settle();
    std::vector<std::uint32_t> flags;
    std::vector<double> results;
    for (const auto& element : display.panel.elements()) {
        flags.push_back(element.record->imageFlags);
        results.push_back(element.result());
    }
    for (const double value : {1.0, -5.0, 1e9}) {
        display.set(unreadToken, value);
        display.settle();
        for (std::size_t i = 0; i < elementCount; ++i) {
            EXPECT_EQ(display.panel.element(i).record->imageFlags, flags[i]) << i;
            EXPECT_EQ(display.panel.element(i).result(), results[i]) << i;
        }
    }
}

}  // namespace
