#include "arc_lines.h"

#include "dashed_arc.h"
#include "nd_colours.h"
#include "nd_geometry.h"
#include "shapes.h"

namespace navigation_display {
namespace {

paint::Canvas drawArcLines() {
    paint::Canvas lines(screenWidth, screenHeight);
    paint::strokeArc(lines, arcCentre, compassArcRadius, -arcHalfSector, arcHalfSector, white);
    for (double radius : rangeArcRadii) strokeDashedArc(lines, arcCentre, radius, arcHalfSector, white);
    // The rasteriser need not be exactly symmetric; the left half is made
    // the mirror image of the right.
    static_assert(2 * int(arcCentre.x) == screenWidth - 1, "the arc centre stands on the middle column");
    const int last = screenWidth - 1;
    for (int y = 0; y < lines.height(); ++y)
        for (int x = 0; x < last / 2; ++x) lines.set(x, y, lines.get(last - x, y));
    return lines;
}

}  // namespace

const paint::Canvas& arcLines() {
    static const paint::Canvas lines = drawArcLines();
    return lines;
}

}  // namespace navigation_display
