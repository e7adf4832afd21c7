#include "arc_overlay.h"

#include "aircraft_symbol.h"
#include "arc_lines.h"
#include "navigation_display_screen.h"
#include "nd_colours.h"
#include "nd_geometry.h"
#include "shapes.h"

namespace navigation_display {
namespace {

using paint::Canvas;

// Copies the arc pixels of the gauge area whose top-left corner is (left,
// top) onto the canvas, where the canvas is transparent or `under`.
void copyArcLines(Canvas& canvas, int left, int top, paint::Rgb under) {
    const Canvas& lines = arcLines();
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (const paint::Rgb arc = lines.get(left + x, top + y);
                arc != paint::transparent && canvas.get(x, y) == under)
                canvas.set(x, y, arc);
}

}  // namespace

Canvas paintArcOverlay() {
    Canvas overlay(screenWidth, screenHeight - arcOverlayTop);
    overlay.fill(screenBlack);
    copyArcLines(overlay, 0, arcOverlayTop, screenBlack);
    // The fuselage stands on the arc centre's column and the next, its tail
    // just above the centre.
    const int symbolLeft = int(arcCentre.x) - fuselageColumn;
    const int symbolTop = int(arcCentre.y) - arcOverlayTop - aircraftSymbolSize;
    drawAircraftSymbol(overlay, symbolLeft, symbolTop);
    cutScreenCorners(overlay, arcOverlayTop);
    return overlay;
}

Canvas paintLeftCornerMask() {
    Canvas mask(cornerMaskWidth, cornerMaskHeight);
    const double right = cornerMaskWidth - 1;
    const double bottom = cornerMaskHeight - 1;
    const paint::Point covered[] = {maskEdgeTop, maskEdgeBottom, {right, bottom}, {0, bottom}, {0, 0}};
    paint::fillPolygon(mask, covered, screenBlack);
    copyArcLines(mask, leftMaskX, cornerMaskTop, paint::transparent);
    return mask;
}

Canvas paintRightCornerMask() { return paintLeftCornerMask().flippedHorizontally(); }

}  // namespace navigation_display
