/*
 * Builds each mode's screen by laying pictures over a copy of the screen picture, later ones
 * covering earlier ones. Needles and labels are turned about a pivot that lands on the mode's
 * centre; the other pictures are placed by their top left corner. An id absent from the map makes
 * at() throw std::out_of_range.
 */
#include "screen_compositions.h"

#include "navigation_display_painting.h"
#include "nd_geometry.h"
#include "turned_picture.h"

namespace navigation_display {
namespace {

using paint::Canvas;

struct Needle {
    int id;
    Pixel pivot;
    double degrees;
};

constexpr Pixel arcPivot{int(arcCentre.x), int(arcCentre.y)};
constexpr Pixel rosePivot{int(roseCentre.x), int(roseCentre.y)};

// At heading 360 the labels 32 to 35 and 0 to 3 are in their windows,
// from 40 degrees left of straight up to 30 right.
constexpr int labelsShownAt360[] = {32, 33, 34, 35, 0, 1, 2, 3};
// In the label's own pixels, far below its ink: unturned, its row 0 lands on screen row 175 - 143
// = 32.
constexpr Pixel labelPivot{5, 143};
constexpr Needle arcMarks[] = {{arcVor1HeadId, {5, 130}, 20}, {arcAdfHeadId, {5, 130}, -25}};

constexpr Needle roseNeedles[] = {{compassCardId, {80, 80}, 0},
                                  {cyanCoursePointerId, {12, 62}, 0},
                                  {deviationScaleId, {32, 2}, 0},
                                  {roseVor2PointerId, {5, 63}, 60},
                                  {roseAdfPointerId, {5, 63}, -30}};

void layNeedle(Canvas& screen, const PicturesById& pictures, const Needle& needle, Pixel position) {
    overlayTurned(screen, pictures.at(needle.id), needle.pivot, position, needle.degrees);
}

}  // namespace

Canvas composeArcMode(const PicturesById& pictures) {
    Canvas screen = pictures.at(screenId);
    screen.overlay(pictures.at(arcOverlayId), 0, arcOverlayTop);
    for (int tens : labelsShownAt360) {
        // Label 32 turns by 320, which is 40 left of straight up; 35 takes -10, the same direction
        // as 350.
        const double degrees = tens == 35 ? -10 : 10 * tens;
        layNeedle(screen, pictures, {headingLabelId(tens), labelPivot, degrees}, arcPivot);
    }
    screen.overlay(pictures.at(rightCornerMaskId), rightMaskX, cornerMaskTop);
    screen.overlay(pictures.at(leftCornerMaskId), leftMaskX, cornerMaskTop);
    // Laid after the masks, so that these cannot cover a mark.
    for (const Needle& mark : arcMarks) layNeedle(screen, pictures, mark, arcPivot);
    return screen;
}

Canvas composeRoseMode(const PicturesById& pictures) {
    Canvas screen = pictures.at(screenId);
    for (const Needle& needle : roseNeedles) layNeedle(screen, pictures, needle, rosePivot);
    // Puts the rose centre (92, 99) at the symbol's own pixel (8, 10).
    screen.overlay(pictures.at(aircraftSymbolId), 84, 89);
    return screen;
}

}  // namespace navigation_display
