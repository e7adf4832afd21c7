// The arc heading scale: 36 labels that turn about the arc centre, each
// shown only in its window of 40 degrees left to 39 degrees right of
// straight up, all hidden in rose mode, angles never reduced.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "navigation_display_panel.h"

namespace {

using namespace navigation_display_test;

double labelValue(int label) { return label == 35 ? -10.0 : 10.0 * label; }

std::set<int> shownLabels(const Display& display) {
    std::set<int> shown;
    for (int label = 0; label < 36; ++label)
        if (display.shown(headingLabelRow(label))) shown.insert(label);
    return shown;
}

struct Case {
    double heading;
    std::set<int> shown;
};

TEST(HeadingLabels, WhichLabelsShowAtAHeading) {
    const Case cases[] = {
        {10.0, {33, 34, 35, 0, 1, 2, 3, 4}},
        {40.5, {1, 2, 3, 4, 5, 6, 7}},  // neither end label lies in its window
        {41.0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {360.0, {32, 33, 34, 35, 0, 1, 2, 3}},
        {355.0, {32, 33, 34, 35, 0, 1, 2, 3}},
        {0.5, {33, 34, 35, 0, 1, 2, 3}},  // label 32 has left, label 4 needs a heading of 1
        {0.0, {}},                        // a = 360 lies in no window
        {-5.0, {}},
        {-0.001, {}},
        {360.001, {}},
        {365.0, {}},
        {1.0, {33, 34, 35, 0, 1, 2, 3, 4}},
        {0.999, {33, 34, 35, 0, 1, 2, 3}},
        {80.0, {4, 5, 6, 7, 8, 9, 10, 11}},
        {80.001, {5, 6, 7, 8, 9, 10, 11}},
        {180.0, {14, 15, 16, 17, 18, 19, 20, 21}},
        {NAN, {}},
    };
    Display display;
    for (const Case& c : cases) {
        display.set(heading, c.heading);
        display.frame();
        EXPECT_EQ(shownLabels(display), c.shown) << "heading " << c.heading;
    }
}

TEST(HeadingLabels, AnglesAreTheTurnedHeadingPlusTheLabelValueUnreduced) {
    Display display;
    display.set(heading, 10.0);
    display.frame();
    const std::pair<int, double> expected[] = {{33, 680}, {34, 690}, {35, 340}, {0, 350},
                                               {1, 360},  {2, 370},  {3, 380},  {4, 390}};
    for (const auto& [label, angle] : expected)
        EXPECT_EQ(display.result(headingLabelRow(label)), angle) << label;
    display.set(heading, 355.0);
    display.frame();
    EXPECT_EQ(display.result(headingLabelRow(34)), 345.0);
    EXPECT_EQ(display.result(headingLabelRow(35)), -5.0);
    display.set(heading, -720.0);
    display.frame();
    EXPECT_EQ(display.result(headingLabelRow(20)), 1280.0);
}

// For headings above 0 up to 360 a label shows exactly while its heading d
// lies from 40 degrees left to 39 degrees right of the present heading.
TEST(HeadingLabels, EveryWindowMatchesTheSectorAhead) {
    Display display;
    for (double h = 0.25; h <= 360.0; h += 0.25) {
        display.set(heading, h);
        display.frame();
        std::set<int> expected;
        for (int label = 0; label < 36; ++label) {
            double relative = std::fmod(labelValue(label) - h, 360.0);
            if (relative < -180) relative += 360;
            if (relative >= 180) relative -= 360;
            if (relative >= -40 && relative <= 39) expected.insert(label);
            EXPECT_EQ(display.result(headingLabelRow(label)), 360.0 - h + labelValue(label));
        }
        ASSERT_EQ(shownLabels(display), expected) << "heading " << h;
        const double aboveTen = h - 10 * std::floor(h / 10);
        EXPECT_EQ(expected.size(), aboveTen > 0 && aboveTen < 1 ? 7u : 8u) << "heading " << h;
    }
}

TEST(HeadingLabels, RoseModeHidesEveryLabelAndKeepsTheAngles) {
    Display display;
    display.clickMode();
    for (const double h : {10.0, 90.0, 360.0}) {
        display.set(heading, h);
        display.frame();
        EXPECT_TRUE(shownLabels(display).empty()) << h;
        for (int label = 0; label < 36; ++label)
            EXPECT_EQ(display.result(headingLabelRow(label)), 360.0 - h + labelValue(label));
    }
    // Back to arc mode: the labels in their windows show at the next update.
    display.clickMode();
    display.frame();
    EXPECT_EQ(shownLabels(display), (std::set<int>{32, 33, 34, 35, 0, 1, 2, 3}));
}

TEST(HeadingLabels, EachLabelShowsItsOwnNumber) {
    Display display;
    for (int label = 0; label < 36; ++label) {
        const auto& element = display.panel.element(headingLabelRow(label));
        EXPECT_EQ(element.resourceId(), label == 35 ? 8192 : 8193 + label);
    }
}

}  // namespace
