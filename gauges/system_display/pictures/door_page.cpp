#include "door_page.h"

#include <string_view>

#include "data_strip.h"
#include "ecam_colours.h"
#include "ecam_text.h"
#include "shapes.h"
#include "system_display_screen.h"

namespace system_display {
namespace {

using paint::Canvas;
using paint::Point;

// The fuselage seen from above, nose up, between these columns.
constexpr int hullLeft = 80;
constexpr int hullRight = 108;

void drawFuselage(Canvas& page) {
    const Point outline[] = {{hullLeft, 48},  {81, 40},         {84, 32},        {88, 26},
                             {94, 22},        {100, 26},        {104, 32},       {107, 40},
                             {hullRight, 48}, {hullRight, 136}, {104, 148},      {99, 158},
                             {89, 158},       {84, 148},        {hullLeft, 136}, {hullLeft, 48}};
    paint::drawPolyline(page, outline, white);
}

// A closed door: a green block on the hull. Side -1 is the left side of the
// aircraft, +1 the right; the block sits just inside the outline.
void drawDoorBlock(Canvas& page, int side, int top, int height) {
    const int left = side < 0 ? hullLeft + 1 : hullRight - 3;
    page.fillRect(left, top, 3, height, green);
}

// Names beside a door, one line under the other, on the door's side.
void labelDoor(Canvas& page, int side, int baseline, std::initializer_list<std::string_view> lines) {
    const auto& font = smallFont();
    for (std::string_view line : lines) {
        if (side < 0)
            printRight(page, font, hullLeft - 4, baseline, {{line, green}});
        else
            print(page, font, hullRight + 5, baseline, {{line, green}});
        baseline += 7;
    }
}

void drawDoors(Canvas& page) {
    // Avionics compartment hatches under the nose.
    page.fillRect(91, 36, 7, 3, green);
    page.fillRect(91, 42, 7, 3, green);
    printRight(page, smallFont(), hullLeft - 4, 40, {{"AVIONICS", green}});

    for (int side : {-1, 1}) {
        drawDoorBlock(page, side, 52, 8);  // forward cabin doors
        labelDoor(page, side, 56, {"CABIN", "SLIDE"});
        drawDoorBlock(page, side, 84, 5);  // emergency exits over the wings
        drawDoorBlock(page, side, 92, 5);
        labelDoor(page, side, 90, {"EMER EXIT", "SLIDE"});
        drawDoorBlock(page, side, 126, 8);  // aft cabin doors
        labelDoor(page, side, 130, {"CABIN", "SLIDE"});
    }
    // Cargo and bulk doors are on the right side only.
    drawDoorBlock(page, 1, 67, 7);
    labelDoor(page, 1, 73, {"CARGO"});
    drawDoorBlock(page, 1, 104, 7);
    labelDoor(page, 1, 110, {"CARGO"});
    drawDoorBlock(page, 1, 116, 4);
    labelDoor(page, 1, 120, {"BULK"});
}

void drawOxygen(Canvas& page) {
    const auto& font = labelFont();
    printRight(page, font, 185, 11,
               {{"OXY", white}, {" ", white}, {"1700", green}, {" ", white}, {"PSI", cyan}});
    printRight(page, font, 185, 20, {{"1.0", green}, {" ", white}, {"PR", cyan}});
}

}  // namespace

Canvas paintDoorPage() {
    Canvas page(screenSize, screenSize);
    printTitle(page, 3, 11, "DOOR/OXY");
    drawOxygen(page);
    drawFuselage(page);
    drawDoors(page);
    drawDataStrip(page);
    return page;
}

}  // namespace system_display
