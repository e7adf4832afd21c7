/*
 * Gathers the separate painters into one list of numbered pictures. A table pairs ids with
 * painters, a loop adds the heading labels, and a sort then settles the final order. Nothing is
 * painted until the list is asked for, and each call paints everything anew, except the arc lines,
 * which the overlay and the corner masks share from a single drawing.
 */
#include "navigation_display_painting.h"

#include <algorithm>
#include <functional>

#include "aircraft_symbol.h"
#include "arc_overlay.h"
#include "bearing_pointer_pictures.h"
#include "compass_card.h"
#include "course_set.h"
#include "heading_label_pictures.h"
#include "knobs.h"
#include "navigation_display_screen.h"
#include "source_panel_pictures.h"
#include "wind_arrow.h"

namespace navigation_display {
namespace {

using paint::Canvas;

// The std::function holds plain painters as they are and, through small lambdas, painters that
// need a style, side or colour. Two ids may name the same painter, as the two bar windows do; it
// then runs once for each.
struct PictureSource {
    int id;
    std::function<Canvas()> paint;
};

// Every picture but the 36 heading labels.
const PictureSource pictureSources[] = {
    {screenId, paintScreen},
    {leftCornerMaskId, paintLeftCornerMask},
    {rightCornerMaskId, paintRightCornerMask},
    {arcVor1HeadId, [] { return paintArcHead(PointerStyle::vor1); }},
    {arcVor1TailId, [] { return paintArcTail(PointerStyle::vor1); }},
    {arcVor2HeadId, [] { return paintArcHead(PointerStyle::vor2); }},
    {arcVor2TailId, [] { return paintArcTail(PointerStyle::vor2); }},
    {arcAdfHeadId, [] { return paintArcHead(PointerStyle::adf); }},
    {arcAdfTailId, [] { return paintArcTail(PointerStyle::adf); }},
    {knobLeverLeftId, [] { return paintSelectorKnob(Lever::left); }},
    {knobLeverRightId, [] { return paintSelectorKnob(Lever::right); }},
    {vor1LabelId, [] { return paintSourceLabel(SourceLabel::vor1); }},
    {adf1LabelId, [] { return paintSourceLabel(SourceLabel::adf1); }},
    {adf2LabelId, [] { return paintSourceLabel(SourceLabel::adf2); }},
    {vor2LabelId, [] { return paintSourceLabel(SourceLabel::vor2); }},
    {vor1SymbolId, [] { return paintSourceSymbol(SourceSymbol::vor1); }},
    {adfSymbolId, [] { return paintSourceSymbol(SourceSymbol::adf); }},
    {vor2SymbolId, [] { return paintSourceSymbol(SourceSymbol::vor2); }},
    {arcOverlayId, paintArcOverlay},
    {modeKnobId, paintModeKnob},
    {compassCardId, paintCompassCard},
    {aircraftSymbolId, paintAircraftSymbol},
    {cyanBarTextureId, [] { return paintDeviationBarTexture(CourseColour::cyan); }},
    {cyanBarWindowId, paintDeviationBarWindow},
    {magentaBarTextureId, [] { return paintDeviationBarTexture(CourseColour::magenta); }},
    {magentaBarWindowId, paintDeviationBarWindow},
    {cyanCoursePointerId, [] { return paintCoursePointer(CourseColour::cyan); }},
    {magentaCoursePointerId, [] { return paintCoursePointer(CourseColour::magenta); }},
    {deviationScaleId, paintDeviationScale},
    {roseVor2PointerId, [] { return paintRosePointer(PointerStyle::vor2); }},
    {roseAdfPointerId, [] { return paintRosePointer(PointerStyle::adf); }},
    {windArrowId, paintWindArrow},
};

}  // namespace

// The table holds std::function objects set up during program start, so call this only once static
// initialisation is done. An exception from a painter passes to the caller and no partial list is
// returned.
std::vector<paint::NumberedPicture> paintAllPictures() {
    std::vector<paint::NumberedPicture> pictures;
    for (const PictureSource& source : pictureSources) pictures.push_back({source.id, source.paint()});
    // Stays within 0 to 35, as paintHeadingLabel throws for other values.
    for (int tens = 0; tens < headingLabelCount; ++tens)
        pictures.push_back({headingLabelId(tens), paintHeadingLabel(tens)});
    // The table need not be kept in id order, since this sort provides it. Ids must differ:
    // std::sort promises no order between equal ones.
    std::sort(pictures.begin(), pictures.end(),
              [](const paint::NumberedPicture& a, const paint::NumberedPicture& b) { return a.id < b.id; });
    return pictures;
}

}  // namespace navigation_display
