// The navigation display loaded by our host as the simulator loads it, with
// its elements named by their place in the tree and its three knobs.
#pragma once

#include <cstddef>

#include "gauge_under_test.h"

namespace navigation_display_test {

// Tree indexes of the display's elements.
enum Row : std::size_t {
    background = 0,
    arcOverlay = 1,
    // 2 to 37: the heading labels 34, 33, ..., 0, 35; see headingLabelRow
    rightCornerMask = 38,
    leftCornerMask = 39,
    arcVor1Tail = 40,
    leftKnob = 41,
    arcVor1Head = 42,
    arcVor2Tail = 43,
    arcVor2Head = 44,
    arcAdfHead = 45,
    arcAdfTail = 46,
    rightKnob = 47,
    windSpeed = 48,
    windDirection = 49,
    identReadout = 50,
    courseReadout = 51,
    distanceReadout = 52,
    distanceUnit = 53,
    timeReadout = 54,
    modeKnob = 55,
    roseCard = 56,
    cyanBar = 57,
    magentaBar = 58,
    cyanPointer = 59,
    magentaPointer = 60,
    deviationScale = 61,
    roseVor2 = 62,
    roseAdf = 63,
    aircraftSymbol = 64,
    leftSourceSymbol = 65,
    leftDistance = 66,
    leftSourceLabel = 67,
    leftIdent = 68,
    rightSourceSymbol = 69,
    rightDistance = 70,
    rightSourceLabel = 71,
    rightIdent = 72,
    windArrow = 73,
};
inline constexpr std::size_t elementCount = 74;

inline std::size_t headingLabelRow(int label) {
    return label == 35 ? 37 : 2 + static_cast<std::size_t>(34 - label);
}

// Tokens the display reads.
enum Token : int {
    heading = 81,
    windHeading = 86,
    courseCode = 42,
    vor1Flag = 43,
    unreadToken = 52,
    adfFlag = 20,
    vor2Flag = 58,
    vor1Radial = 25,
    vor2Bearing = 59,
    adfBearing = 39,
    deviation = 40,
    course = 45,
    windSpeedToken = 343,
    windDirectionToken = 344,
    vor1Ident = 47,
    vor1Distance = 31,
    groundSpeed = 32,
    adfIdent = 19,
    vor2Ident = 56,
    vor2Distance = 35,
};

struct Display : gauge_test::GaugeUnderTest {
    Display() : GaugeUnderTest(MODULE_NAVIGATION_DISPLAY) {}

    // Registered values reach the callbacks one update late.
    void settle() {
        frame();
        frame();
    }

    // Clicks in the middle of each knob's mouse area.
    bool clickMode() { return click(184 + 23, -99 + 15); }
    bool clickRightSelector() { return click(254 + 7, -63 + 7); }
    bool clickLeftSelector() { return click(197 + 7, -64 + 7); }
};

}  // namespace navigation_display_test
