#include "landing_gear.h"

#include "ecam_colours.h"
#include "ecam_text.h"
#include "shapes.h"

namespace system_display {
namespace {

using paint::Canvas;
using paint::Point;
using paint::Rgb;

// A gear is placed by the centre column of its bay and the row of its doors
// when closed; the UP LOCK text sits just above the doors.
struct GearPlace {
    int centre;
    int doorRow;
};
constexpr GearPlace nose{94, 31};
constexpr GearPlace leftMain{40, 55};
constexpr GearPlace rightMain{148, 55};

// Each door hinges at an outer edge of the bay; closed, the two doors span
// the bay but for a small gap in the middle, and opening swings them down.
constexpr int hingeOffset = 14;
constexpr int closedGap = 2;     // columns from the bay centre to a closed door
constexpr int openLength = 10;   // rows of an open door
constexpr int halfwayReach = 4;  // down and in, at 45 degrees

// The two triangles point down, side by side in the bay below the doors.
constexpr int triangleGap = 2;  // columns from the bay centre to a triangle
constexpr int triangleWidth = 7;
constexpr int triangleHeight = 8;
constexpr int triangleDrop = 6;  // rows from the doors to the triangle tops

void drawDoor(Canvas& page, const GearPlace& gear, int side, DoorPosition position, Rgb colour) {
    const Point hinge{double(gear.centre + side * hingeOffset), double(gear.doorRow)};
    Point end = hinge;
    switch (position) {
        case DoorPosition::closed:
            end.x = gear.centre + side * closedGap;
            break;
        case DoorPosition::halfway:
            end.x -= side * halfwayReach;
            end.y += halfwayReach;
            break;
        case DoorPosition::open:
            end.y += openLength - 1;
            break;
    }
    paint::drawLine(page, hinge, end, colour);
}

void drawTriangle(Canvas& page, int left, int top, Rgb colour) {
    const double right = left + triangleWidth - 1;
    const Point apex{left + (triangleWidth - 1) / 2.0, double(top + triangleHeight - 1)};
    const Point outline[] = {
        {double(left), double(top)}, {right, double(top)}, apex, {double(left), double(top)}};
    paint::drawPolyline(page, outline, colour);
}

void drawGear(Canvas& page, const GearPlace& gear, const GearPicture& picture) {
    for (int side : {-1, 1}) drawDoor(page, gear, side, picture.doors, picture.doorColour);
    if (picture.gear != GearSymbol::none) {
        const Rgb colour = picture.gear == GearSymbol::redTriangles ? red : green;
        const int top = gear.doorRow + triangleDrop;
        drawTriangle(page, gear.centre - triangleGap - triangleWidth, top, colour);
        drawTriangle(page, gear.centre + triangleGap + 1, top, colour);
    }
    if (picture.upLock)
        printCentred(page, smallFont(), gear.centre + 1, gear.doorRow - 3, {{"UP LOCK", amber}});
}

}  // namespace

std::array<GearPicture, 7> gearPictures() {
    using enum DoorPosition;
    return {{
        {closed, green, GearSymbol::none, true},
        {halfway, amber, GearSymbol::none, false},
        {open, amber, GearSymbol::none, false},
        {open, amber, GearSymbol::redTriangles, false},
        {open, amber, GearSymbol::greenTriangles, false},
        {halfway, amber, GearSymbol::greenTriangles, false},  // half closed
        {closed, green, GearSymbol::greenTriangles, false},
    }};
}

void drawGears(Canvas& page, const GearPicture& picture) {
    for (const GearPlace& gear : {nose, leftMain, rightMain}) drawGear(page, gear, picture);
}

}  // namespace system_display
