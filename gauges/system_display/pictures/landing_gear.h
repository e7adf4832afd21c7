// The three landing gears of the wheel page with their doors, and the table
// of the seven gear pictures that the gear position steps through.
#pragma once

#include <array>

#include "paint_canvas.h"

namespace system_display {

// The rows in which the seven wheel pictures differ.
inline constexpr int gearAreaTop = 22;
inline constexpr int gearAreaBottom = 75;

enum class DoorPosition { closed, halfway, open };
enum class GearSymbol { none, redTriangles, greenTriangles };  // two triangles side by side

struct GearPicture {
    DoorPosition doors;
    paint::Rgb doorColour;
    GearSymbol gear;
    bool upLock;  // UP LOCK in amber at each gear
};

// Picture k of the wheel page icon, from gear up and locked to gear down
// and locked with the doors closed again.
std::array<GearPicture, 7> gearPictures();

// All three gears as one picture shows them, inside the gear area.
void drawGears(paint::Canvas& page, const GearPicture& picture);

}  // namespace system_display
