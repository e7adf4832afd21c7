/*
 * Paints one of the seven wheel pictures on a full-screen canvas. The picture number affects the
 * gears alone; title, brake readouts, wheels, spoiler marks and data strip come out the same in
 * all seven. The wheels are placed by left column, and the texts around them are derived from
 * those columns.
 */
#include "wheel_page.h"

#include <stdexcept>
#include <string>

#include "data_strip.h"
#include "ecam_colours.h"
#include "ecam_text.h"
#include "landing_gear.h"
#include "spoilers.h"
#include "system_display_screen.h"

namespace system_display {
namespace {

using paint::Canvas;

// Two wheels under each main gear, a REL marker between them and the
// brake temperature above each.
constexpr int wheelWidth = 13;
constexpr int wheelHeight = 19;
constexpr int wheelTop = 98;
constexpr int temperatureBaseline = 94;
// Mirrored about the screen's middle: 16 + 160 + 13 = 189 and 51 + 125 + 13 = 189.
constexpr int wheelLefts[] = {16, 51, 125, 160};
constexpr const char* wheelNumbers[] = {"1", "2", "3", "4"};

void drawWheel(Canvas& page, int left, const char* number) {
    // A tyre seen from above, its corners cut.
    const int right = left + wheelWidth - 1;
    const int bottom = wheelTop + wheelHeight - 1;
    page.fillRect(left + 1, wheelTop, wheelWidth - 2, 1, white);
    page.fillRect(left + 1, bottom, wheelWidth - 2, 1, white);
    page.fillRect(left, wheelTop + 1, 1, wheelHeight - 2, white);
    page.fillRect(right, wheelTop + 1, 1, wheelHeight - 2, white);
    printCentred(page, labelFont(), left + wheelWidth / 2 + 1, wheelTop + 13, {{number, white}});
}

void drawWheels(Canvas& page) {
    const std::string degreesC = std::string(degreeSign) + "C";
    for (int i = 0; i < 4; ++i) {
        drawWheel(page, wheelLefts[i], wheelNumbers[i]);
        printCentred(page, labelFont(), wheelLefts[i] + wheelWidth / 2 + 1, temperatureBaseline,
                     {{"140", green}});
    }
    for (int pair = 0; pair < 2; ++pair) {
        // Middle of the gap between the two wheels of a pair: (16 + 13 + 51) / 2 = 40 on the left,
        // (125 + 13 + 160) / 2 = 149 on the right.
        const int between = (wheelLefts[2 * pair] + wheelWidth + wheelLefts[2 * pair + 1]) / 2;
        printCentred(page, labelFont(), between + 1, temperatureBaseline, {{degreesC, cyan}});
        printCentred(page, labelFont(), between + 1, wheelTop + 12, {{"REL", green}});
    }
}

// The brake pressures of the two main gears, between them.
void drawBrakeReadouts(Canvas& page) {
    // This row lies inside the gear area, so the text must stay clear of the main gears, whose
    // doors hinge at columns 54 and 134 on the inner side.
    constexpr int baseline = 68;
    printCentred(page, labelFont(), screenCentre + 1, baseline,
                 {{"195", green}, {" ", white}, {"PSI", cyan}, {" ", white}, {"195", green}});
}

}  // namespace

Canvas paintWheelPage(int picture) {
    // The number indexes the gear table below without a bounds check, so it has to be refused
    // here; wheelPictureCount must match the size of that table.
    if (picture < 0 || picture >= wheelPictureCount)
        throw std::out_of_range("wheel picture " + std::to_string(picture) + " does not exist");
    Canvas page(screenSize, screenSize);
    printTitle(page, 3, 11, "WHEEL");
    drawGears(page, gearPictures()[picture]);
    drawBrakeReadouts(page);
    drawWheels(page);
    drawSpoilerMarks(page, 0);
    drawDataStrip(page);
    return page;
}

}  // namespace system_display
