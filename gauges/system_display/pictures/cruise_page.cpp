/*
 * Paints the cruise page as a fixed picture: its values are literals, so nothing here follows the
 * simulation. paintCruisePage creates the canvas and hands it to one painter per section, from top
 * to bottom, and then to the data strip. The canvas is all they share. Positions are absolute
 * pixels, so moving a section means changing its own numbers and checking them against its
 * neighbours.
 */
#include "cruise_page.h"

#include <string>

#include "data_strip.h"
#include "ecam_colours.h"
#include "ecam_text.h"
#include "shapes.h"
#include "system_display_screen.h"

namespace system_display {
namespace {

using paint::Canvas;
using paint::Point;

// Engine values stand in two columns, engine 1 left and engine 2 right, with
// the label and its unit in the middle.
constexpr int engine1Centre = 40;
constexpr int engine2Centre = 148;

// Each text is centred on its own column, so values of different lengths stay in line under one
// another.
void printEngineRow(Canvas& page, int baseline, std::string_view label, std::string_view engine1,
                    std::string_view engine2) {
    const auto& font = labelFont();
    printCentred(page, font, screenCentre + 1, baseline, {{label, white}});
    printCentred(page, font, engine1Centre, baseline, {{engine1, green}});
    printCentred(page, font, engine2Centre, baseline, {{engine2, green}});
}

// Callers pass a baseline 8 below the row the unit belongs to, as 24 and 32 for F.USED and KG.
void printUnit(Canvas& page, int baseline, std::string_view unit) {
    printCentred(page, labelFont(), screenCentre + 1, baseline, {{unit, cyan}});
}

void drawEngineSection(Canvas& page) {
    printTitle(page, 3, 11, "ENGINE");
    printEngineRow(page, 24, "F.USED", "00", "00");
    printUnit(page, 32, "KG");
    printEngineRow(page, 44, "OIL", "11.5", "11.5");
    printUnit(page, 52, "QT");
    printEngineRow(page, 64, "VIB (N1)", "0.8", "0.9");
    printEngineRow(page, 74, "VIB (N2)", "1.2", "1.3");
}

void drawAirSection(Canvas& page) {
    const auto& font = labelFont();
    // The rule lies between the last engine baseline, 74, and the AIR title's, 92.
    page.fillRect(0, 80, screenSize, 1, white);
    printTitle(page, 3, 92, "AIR");
    print(page, font, 60, 92,
          {{"LDG ELEV", white},
           {" ", white},
           {"AUTO", green},
           {" ", white},
           {"500", green},
           {" ", white},
           {"FT", cyan}});

    const std::string deltaP = std::string(deltaSign) + "P";
    print(page, font, 8, 106, {{deltaP, white}});
    print(page, font, 22, 106, {{"7.9", green}, {" ", white}, {"PSI", cyan}});
    print(page, font, 100, 106, {{"CAB V/S", white}});
    // Printed from the right edge, as is the cabin altitude below, so both units end at column 184
    // whatever the length of the number.
    printRight(page, font, 184, 106, {{"0", green}, {" ", white}, {"FT", cyan}});
    print(page, font, 100, 116, {{"CAB ALT", white}});
    printRight(page, font, 184, 116, {{"0", green}, {" ", white}, {"FT", cyan}});
}

// The cabin seen from the side, nose to the left, with the temperature of
// each zone and, below the two cabin zones, their supply duct temperatures.
void drawCabin(Canvas& page) {
    // The last point repeats the first, which closes the outline.
    const Point outline[] = {{30, 124}, {170, 124}, {184, 132}, {184, 136}, {170, 150}, {30, 150},
                             {16, 147}, {8, 141},   {6, 137},   {8, 133},   {16, 127},  {30, 124}};
    paint::drawPolyline(page, outline, white);
    const auto& font = labelFont();
    const std::string degreesC = std::string(degreeSign) + "C";
    struct Zone {
        int centre;
        std::string_view name, temperature, duct;
    };
    // An empty duct text marks a zone without a duct reading; the cockpit has none, so the loop
    // prints nothing at baseline 160 for it.
    const Zone zones[] = {{36, "CKPT", "24", ""}, {88, "FWD", "22", "15"}, {140, "AFT", "22", "17"}};
    for (const Zone& zone : zones) {
        printCentred(page, font, zone.centre, 135, {{zone.name, white}});
        printCentred(page, font, zone.centre, 145, {{zone.temperature, green}});
        if (!zone.duct.empty()) printCentred(page, font, zone.centre, 160, {{zone.duct, green}});
    }
    // Printed once, on the baseline of the zone temperatures, as the unit for all of them.
    print(page, font, 158, 145, {{degreesC, cyan}});
}

}  // namespace

// The lowest cabin text has its baseline at 160, just above the strip, which starts at row 166.
Canvas paintCruisePage() {
    Canvas page(screenSize, screenSize);
    drawEngineSection(page);
    drawAirSection(page);
    drawCabin(page);
    drawDataStrip(page);
    return page;
}

}  // namespace system_display
