/*
 * Paints one flat-coloured symbol from overlapping bars, either at an offset on a caller's canvas
 * or at the origin of a new one.
 */
#include "aircraft_symbol.h"

#include "nd_colours.h"

namespace navigation_display {
namespace {

struct Bar {
    int left, top, width, height;
};

constexpr Bar fuselage{fuselageColumn, 0, 2, aircraftSymbolSize};
constexpr Bar wings{0, 7, aircraftSymbolSize, 2};
// Columns 6 to 13, centred like the fuselage on columns 9 and 10.
constexpr Bar tailplane{6, 15, 8, 2};

}  // namespace

void drawAircraftSymbol(paint::Canvas& canvas, int left, int top) {
    for (const Bar& bar : {fuselage, wings, tailplane})
        canvas.fillRect(left + bar.left, top + bar.top, bar.width, bar.height, aircraftYellow);
}

paint::Canvas paintAircraftSymbol() {
    paint::Canvas symbol(aircraftSymbolSize, aircraftSymbolSize);
    drawAircraftSymbol(symbol, 0, 0);
    return symbol;
}

}  // namespace navigation_display
