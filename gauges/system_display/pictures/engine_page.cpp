/*
 * Paints the engine page on a canvas of the full screen and returns it. Two columns of dials, one
 * for each engine, flank a middle column of labels and units that both share. The dials take their
 * centres as coordinates and the texts take baselines, so the OIL, QT and PSI rows are derived
 * from the dial rows and move with them.
 */
#include "engine_page.h"

#include <string>

#include "data_strip.h"
#include "dial.h"
#include "ecam_colours.h"
#include "ecam_text.h"
#include "system_display_screen.h"

namespace system_display {
namespace {

using paint::Canvas;

// Engine 1's dials on the left, engine 2's on the right.
constexpr double engine1Centre = 46;
// Both centres lie 48 columns from screenCentre, 94. With a radius of 17 the dials leave columns
// 64 to 124 between them for the labels.
constexpr double engine2Centre = 142;
constexpr double dialRadius = 17;
constexpr double quantityRow = 58;
constexpr double pressureRow = 104;

void printLabel(Canvas& page, int baseline, std::string_view label) {
    printCentred(page, labelFont(), screenCentre + 1, baseline, {{label, white}});
}

void printUnit(Canvas& page, int baseline, std::string_view unit) {
    printCentred(page, labelFont(), screenCentre + 1, baseline, {{unit, cyan}});
}

}  // namespace

Canvas paintEnginePage() {
    Canvas page(screenSize, screenSize);
    printTitleCentred(page, screenCentre + 1, 11, "ENGINE");
    printLabel(page, 26, "F.USED");
    printUnit(page, 34, "KG");

    for (double centre : {engine1Centre, engine2Centre}) {
        drawDial(page, {{centre, quantityRow}, dialRadius, "0", "20", false});
        drawDial(page, {{centre, pressureRow}, dialRadius, "0", "100", true});
    }
    printLabel(page, int(quantityRow), "OIL");
    printUnit(page, int(quantityRow) + 8, "QT");
    printUnit(page, int(pressureRow) + 4, "PSI");

    const std::string degreesC = std::string(degreeSign) + "C";
    printUnit(page, 132, degreesC);
    printCentred(page, labelFont(), screenCentre + 1, 142, {{"NAC", white}, {" ", white}, {degreesC, cyan}});
    printLabel(page, 153, "VIB (N1)");
    printLabel(page, 162, "VIB (N2)");
    drawDataStrip(page);
    return page;
}

}  // namespace system_display
