// The rose compass card and the course set: unreduced angles, the set the
// course code chooses, and the deviation passed on as it comes.
#include <gtest/gtest.h>

#include <vector>

#include "navigation_display_panel.h"

namespace {

using namespace navigation_display_test;

// A display switched to rose mode, with the first VOR giving data.
struct RoseDisplay : Display {
    // A new display starts in arc mode, so one click brings rose mode. The flag has to be set as
    // well, since without it the card alone would show. It takes effect an update late, hence
    // settle and not a single frame.
    RoseDisplay() {
        clickMode();
        setInteger(vor1Flag, 1);
        settle();
    }
};

TEST(RoseCard, TurnsByThreeSixtyMinusTheHeadingUnreduced) {
    struct Case {
        double heading;
        double angle;
    };
    // Heading 0 gives 360 and not 0, and -10 gives 370: the result is neither wrapped nor clipped.
    // The headings with a fraction use halves, which a double holds exactly, so the results can be
    // compared with ==.
    const Case cases[] = {{0.0, 360.0}, {360.0, 0.0}, {90.0, 270.0}, {359.5, 0.5}, {-10.0, 370.0}};
    RoseDisplay display;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading);
        display.set(heading, c.heading);
        display.settle();
        EXPECT_EQ(display.result(roseCard), c.angle);
        EXPECT_TRUE(display.shown(roseCard));
    }
}

// The mode click is a toggle, so the two clicks go from arc to rose and back. One frame after each
// is enough, because the mode is the display's own state and not a refreshed variable.
TEST(RoseCard, ShowsInRoseModeOnlyWhateverTheFlag) {
    Display display;
    display.setInteger(vor1Flag, 0);
    display.settle();
    EXPECT_TRUE(display.hidden(roseCard));
    display.clickMode();
    display.frame();
    EXPECT_TRUE(display.shown(roseCard));
    display.clickMode();
    display.frame();
    EXPECT_TRUE(display.hidden(roseCard));
}

TEST(CourseSet, PointersScaleAndBarsGetCourseMinusHeadingUnreduced) {
    struct Case {
        double course;
        double heading;
        double angle;
    };
    // Course 10 on heading 350 gives -340, not the equivalent 20. Code that reads these results
    // has to accept angles from a whole turn either way.
    const Case cases[] = {
        {10.0, 350.0, -340.0}, {350.0, 10.0, 340.0}, {0.0, 0.0, 0.0}, {90.0, 360.0, -270.0}};
    RoseDisplay display;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "course " << c.course << ", heading " << c.heading);
        display.set(course, c.course);
        display.set(heading, c.heading);
        display.settle();
        // One of the two pointers is hidden here, as the course code picks a single set, yet both
        // are checked: a hidden element still returns its angle.
        for (const std::size_t row : {cyanPointer, magentaPointer, deviationScale})
            EXPECT_EQ(display.result(row), c.angle) << "tree index " << row;
        // The rotation source of each bar; the host turns it by -1.0 times this.
        for (const std::size_t row : {cyanBar, magentaBar})
            EXPECT_EQ(display.panel.element(row).results[2], c.angle) << "tree index " << row;
    }
}

TEST(CourseSet, ModeFlagAndCodeChooseWhatShows) {
    struct Case {
        bool rose;
        int flag;
        int code;
        bool card, cyan, magenta, scale;
    };
    // The card follows the mode alone, and the scale needs rose mode and a flag other than zero,
    // so -1 counts as set. Cyan needs a code of exactly 128. The neighbours 127 and 129 rule out a
    // threshold, and 384, which is 256 + 128, rules out a test of the low byte or of a single bit;
    // all three choose magenta.
    const Case cases[] = {
        {false, 1, 128, false, false, false, false}, {false, 0, 0, false, false, false, false},
        {true, 0, 128, true, false, false, false},   {true, 0, 0, true, false, false, false},
        {true, 1, 128, true, true, false, true},     {true, 1, 0, true, false, true, true},
        {true, 1, 127, true, false, true, true},     {true, 1, 129, true, false, true, true},
        {true, -1, 384, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.rose ? "rose" : "arc") << ", flag " << c.flag << ", code " << c.code);
        // Each case gets a new display, because a mode click left over from the case before would
        // turn rose back into arc.
        Display display;
        if (c.rose) display.clickMode();
        display.setInteger(vor1Flag, c.flag);
        display.setInteger(courseCode, c.code);
        display.settle();
        EXPECT_EQ(display.shown(roseCard), c.card);
        EXPECT_EQ(display.shown(cyanPointer), c.cyan);
        EXPECT_EQ(display.shown(cyanBar), c.cyan);
        EXPECT_EQ(display.shown(magentaPointer), c.magenta);
        EXPECT_EQ(display.shown(magentaBar), c.magenta);
        EXPECT_EQ(display.shown(deviationScale), c.scale);
    }
}

// The bar looks the code up itself, so a new code shows in the same update,
// while the flag, refreshed after the update, shows one update later.
TEST(CourseSet, ANewCodeShowsAtOnceANewFlagOneUpdateLater) {
    RoseDisplay display;
    display.setInteger(courseCode, 128);
    display.frame();
    EXPECT_TRUE(display.shown(cyanPointer));
    display.setInteger(courseCode, 0);
    display.frame();
    EXPECT_TRUE(display.hidden(cyanPointer));
    EXPECT_TRUE(display.shown(magentaPointer));

    // The first frame still works with the old flag and fetches the zero only at its end; the
    // second frame is the first to act on it.
    display.setInteger(vor1Flag, 0);
    display.frame();
    EXPECT_TRUE(display.shown(magentaPointer));
    EXPECT_TRUE(display.shown(deviationScale));
    display.frame();
    EXPECT_TRUE(display.hidden(magentaPointer));
    EXPECT_TRUE(display.hidden(deviationScale));
}

TEST(CourseSet, LeavingRoseModeHidesAllAndComingBackShowsTheChosenSet) {
    RoseDisplay display;
    display.setInteger(courseCode, 128);
    display.settle();
    display.clickMode();
    display.frame();
    for (const std::size_t row : {roseCard, cyanBar, magentaBar, cyanPointer, magentaPointer, deviationScale})
        EXPECT_TRUE(display.hidden(row)) << "tree index " << row;
    display.clickMode();
    display.frame();
    // One frame is enough on the way back, because flag and code did not change while the display
    // was in arc mode.
    for (const std::size_t row : {roseCard, cyanBar, cyanPointer, deviationScale})
        EXPECT_TRUE(display.shown(row)) << "tree index " << row;
    // The code is still 128, so the magenta set stays hidden in rose mode too.
    EXPECT_TRUE(display.hidden(magentaBar));
    EXPECT_TRUE(display.hidden(magentaPointer));
}

TEST(Deviation, PassedOnUnclippedToBothBarsWithNoUpDownShift) {
    RoseDisplay display;
    for (const double deviation : {0.0, 63.5, -127.0, 127.0, 500.0, -1000.25}) {
        SCOPED_TRACE(testing::Message() << "deviation " << deviation);
        // The loop variable hides the variable constant of the same name, so the constant needs
        // its namespace in front.
        display.set(navigation_display_test::deviation, deviation);
        display.frame();
        // Both bars get the value, the hidden one included. The second result stays empty because
        // a bar's y source has neither a variable nor a callback.
        for (const std::size_t row : {cyanBar, magentaBar}) {
            const auto& bar = display.panel.element(row);
            EXPECT_EQ(bar.results[0], deviation);
            EXPECT_FALSE(bar.results[1].has_value());
        }
    }
}

}  // namespace
