// The wind readouts and arrow, and the first VOR's readouts top right: their
// formats, the time to go, and the flag that hides them.
#include <gtest/gtest.h>

#include <string>

#include "navigation_display_panel.h"

namespace {

using namespace navigation_display_test;

// Tree indexes of the five elements that follow vor1Flag together. The flag test loops over them
// to check that they appear and disappear as a group, while the wind elements are checked
// separately.
constexpr std::size_t topRightTexts[] = {identReadout, courseReadout, distanceReadout, distanceUnit,
                                         timeReadout};

// The first VOR giving data at 100 NM and 60 kt.
struct FirstVorDisplay : Display {
    // The tests below rely on the texts these values produce: " TOU", "005\xB0", "100.0", "NM"
    // and, since 100 NM at 60 kt takes 100 minutes, " 1:40". Settling is needed because the flag
    // reaches the callbacks one update late; a test can then change a value and run a single
    // frame.
    FirstVorDisplay() {
        setInteger(vor1Flag, 1);
        setText(vor1Ident, "TOU");
        set(course, 5.0);
        set(vor1Distance, 100.0);
        set(groundSpeed, 60.0);
        settle();
    }
};

// The expected angle is wind - heading + 180, less 360 once if the sum is above 360. Wind 300 with
// heading 10 gives 470, so 110; wind 270 with heading 90 gives exactly 360 and stays. Negative
// sums stay too: wind 0 with heading 270 gives -90.
TEST(WindArrow, ReducedOnceAboveThreeSixtyAndNeverRaised) {
    struct Case {
        double wind;
        double heading;
        double angle;
    };
    const Case cases[] = {
        {270.0, 90.0, 360.0}, {90.0, 270.0, 0.0},  {0.0, 270.0, -90.0},
        {300.0, 10.0, 110.0}, {360.0, 0.0, 180.0}, {0.0, 360.0, -180.0},
        {359.0, 0.0, 179.0},  {270.5, 90.0, 0.5},  {270.25, 90.0, 0.25},  // just above 360, reduced too
    };
    Display display;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wind " << c.wind << ", heading " << c.heading);
        display.set(windDirectionToken, c.wind);
        display.set(windHeading, c.heading);
        // The heading takes effect an update later than the wind direction, so one frame would
        // still mix in the previous case's heading.
        display.settle();
        EXPECT_EQ(display.result(windArrow), c.angle);
        EXPECT_TRUE(display.shown(windArrow));
    }
}

// Pins the one-update delay of the heading: 90 - 10 + 180 is 260, and after the change to 20 the
// first frame still gives 260, the second 250.
TEST(WindArrow, TurnsWithTheHeadingOfTheEndOfThePreviousUpdate) {
    Display display;
    display.set(windDirectionToken, 90.0);
    display.set(windHeading, 10.0);
    display.settle();
    EXPECT_EQ(display.result(windArrow), 260.0);
    display.set(windHeading, 20.0);
    display.frame();
    EXPECT_EQ(display.result(windArrow), 260.0);
    display.frame();
    EXPECT_EQ(display.result(windArrow), 250.0);
}

TEST(WindReadouts, WholeUnitsRightAlignedInThreePlaces) {
    struct Case {
        double value;
        const char* text;
    };
    // The text is rounded to a whole number and padded with spaces, not zeros; a minus sign takes
    // one of the three places. 359.6 reads "360" and is not wrapped to 0.
    const Case cases[] = {{5.0, "  5"},  {359.6, "360"}, {0.0, "  0"},
                          {42.4, " 42"}, {999.4, "999"}, {-5.0, " -5"}};
    Display display;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        display.set(windSpeedToken, c.value);
        display.set(windDirectionToken, c.value);
        display.frame();
        EXPECT_EQ(display.text(windSpeed), c.text);
        EXPECT_EQ(display.text(windDirection), c.text);
        // The callbacks return the unrounded value: 359.6 here, although the text reads "360".
        EXPECT_EQ(display.result(windSpeed), c.value);
        EXPECT_EQ(display.result(windDirection), c.value);
    }
}

TEST(TopRight, IdentifierCourseAndDistanceFormats) {
    FirstVorDisplay display;
    EXPECT_EQ(display.text(identReadout), " TOU");
    EXPECT_EQ(display.text(courseReadout), "005\xB0");
    EXPECT_EQ(display.text(distanceReadout), "100.0");
    EXPECT_EQ(display.text(distanceUnit), "NM");

    struct Case {
        const char* ident;
        double course;
        double distance;
        const char* identText;
        const char* courseText;
        const char* distanceText;
    };
    // The identifier is right-aligned in four places, the course zero-padded to three digits
    // before the single byte 0xB0, and the distance has one decimal without padding. 0.04 is still
    // a distance above zero but rounds to "0.0".
    const Case cases[] = {
        {"AB", 0.0, 12.4, "  AB", "000\xB0", "12.4"},
        {"ABCD", 359.4, 0.04, "ABCD", "359\xB0", "0.0"},
        {"", 42.0, 999.9, "    ", "042\xB0", "999.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "identifier '" << c.ident << "'");
        display.setText(vor1Ident, c.ident);
        display.set(course, c.course);
        display.set(vor1Distance, c.distance);
        display.frame();
        EXPECT_EQ(display.text(identReadout), c.identText);
        EXPECT_EQ(display.text(courseReadout), c.courseText);
        EXPECT_EQ(display.text(distanceReadout), c.distanceText);
        EXPECT_EQ(display.result(courseReadout), c.course);
        EXPECT_EQ(display.result(distanceReadout), c.distance);
    }
}

TEST(TopRight, NoDistanceReadsZeroWithoutUnitOrTime) {
    for (const double distance : {0.0, -3.2}) {
        SCOPED_TRACE(testing::Message() << "distance " << distance);
        FirstVorDisplay display;
        display.set(vor1Distance, distance);
        display.frame();
        EXPECT_TRUE(display.shown(distanceReadout));
        EXPECT_EQ(display.text(distanceReadout), "0.0");
        EXPECT_EQ(display.result(distanceReadout), 0.0);  // the raised value
        EXPECT_TRUE(display.hidden(distanceUnit));
        EXPECT_TRUE(display.hidden(timeReadout));
        // Hidden texts keep what they showed last.
        EXPECT_EQ(display.text(distanceUnit), "NM");
        EXPECT_EQ(display.text(timeReadout), " 1:40");
        // Unlike the distance readout, the time element returns the distance as it came, so -3.2
        // stays -3.2 here.
        EXPECT_EQ(display.result(timeReadout), distance);
    }
}

TEST(TimeToGo, HoursAndMinutesUpToTwentyThreeHours) {
    struct Case {
        double distance;
        double speed;
        const char* text;  // null: hidden
    };
    // Minutes are distance / speed * 60, with the fraction cut off: 1379.99 NM at 60 kt reads
    // "22:59". From 23 hours on, the whole minutes 1400 and 1439 show, but 1400.5 is hidden, as is
    // 1440. Zero speed of either sign hides the time, and so does -5 NM at -60 kt, although its
    // quotient is positive.
    const Case cases[] = {
        {12.0, 240.0, " 0:03"},   {3.0, 60.0, " 0:03"},    {100.0, 60.0, " 1:40"},  {95.5, 60.0, " 1:35"},
        {1400.0, 60.0, "23:20"},  {1439.0, 60.0, "23:59"}, {1400.5, 60.0, nullptr}, {1440.0, 60.0, nullptr},
        {1379.99, 60.0, "22:59"}, {100.0, 0.0, nullptr},   {100.0, -60.0, nullptr}, {100.0, -0.0, nullptr},
        {0.0, 60.0, nullptr},     {-5.0, -60.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << ", speed " << c.speed);
        // A new display for each case, so a hidden time must still hold the " 1:40" from the
        // constructor and not a previous case's text.
        FirstVorDisplay display;  // shows " 1:40" first
        display.set(vor1Distance, c.distance);
        display.set(groundSpeed, c.speed);
        display.frame();
        if (c.text != nullptr) {
            EXPECT_TRUE(display.shown(timeReadout));
            EXPECT_EQ(display.text(timeReadout), c.text);
        } else {
            EXPECT_TRUE(display.hidden(timeReadout));
            EXPECT_EQ(display.text(timeReadout), " 1:40");
        }
        // The returned value is the plain distance whether the time is shown or hidden, even for
        // -5.
        EXPECT_EQ(display.result(timeReadout), c.distance);
        EXPECT_TRUE(display.panel.warnings().empty());
    }
}

TEST(TopRight, FlagHidesTheFiveTextsKeepingThemWhileTheWindStays) {
    FirstVorDisplay display;
    display.set(windSpeedToken, 25.0);
    display.set(windDirectionToken, 270.0);
    display.set(windHeading, 90.0);
    display.settle();
    for (const std::size_t row : topRightTexts) EXPECT_TRUE(display.shown(row)) << "tree index " << row;

    // The flag reaches the callbacks one update late; what changes after it
    // is not written.
    display.setInteger(vor1Flag, 0);
    // The flag has to take effect before the values change; otherwise the new values could still
    // be written and the old texts checked below would be lost.
    display.settle();
    display.setText(vor1Ident, "NEW");
    display.set(course, 90.0);
    display.set(vor1Distance, 12.0);
    display.set(windSpeedToken, 30.0);
    display.set(windDirectionToken, 280.0);
    display.settle();
    for (const std::size_t row : topRightTexts) EXPECT_TRUE(display.hidden(row)) << "tree index " << row;
    EXPECT_EQ(display.text(identReadout), " TOU");
    EXPECT_EQ(display.text(courseReadout), "005\xB0");
    EXPECT_EQ(display.text(distanceReadout), "100.0");
    EXPECT_EQ(display.text(distanceUnit), "NM");
    EXPECT_EQ(display.text(timeReadout), " 1:40");
    // The distance still returns its value while hidden, raised to 0.0.
    EXPECT_EQ(display.result(distanceReadout), 12.0);
    display.set(vor1Distance, -3.2);
    display.frame();
    EXPECT_TRUE(display.hidden(distanceReadout));
    EXPECT_EQ(display.result(distanceReadout), 0.0);
    // Back to 12 NM, which the time check at the end needs: 12 NM at 60 kt is 12 minutes, " 0:12".
    display.set(vor1Distance, 12.0);
    display.frame();
    for (const std::size_t row : {windSpeed, windDirection, windArrow})
        EXPECT_TRUE(display.shown(row)) << "tree index " << row;
    EXPECT_EQ(display.text(windSpeed), " 30");
    EXPECT_EQ(display.text(windDirection), "280");
    EXPECT_EQ(display.result(windArrow), 370.0 - 360.0);

    // Once the flag is back, the texts take up the values that were set while they were hidden.
    display.setInteger(vor1Flag, 1);
    display.settle();
    EXPECT_EQ(display.text(identReadout), " NEW");
    EXPECT_EQ(display.text(courseReadout), "090\xB0");
    EXPECT_EQ(display.text(timeReadout), " 0:12");
}

}  // namespace
