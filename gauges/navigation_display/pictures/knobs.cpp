#include "knobs.h"

#include "nd_colours.h"
#include "shapes.h"

namespace navigation_display {
namespace {

using paint::Canvas;

// The lever turned to the left: a grey lever from the pivot plate in the
// middle to the round brown knob at its end. Turned to the right it is the
// mirror image, about the pivot in the middle column.
Canvas paintLeverLeft() {
    Canvas knob(selectorKnobWidth, selectorKnobHeight);
    constexpr paint::Point pivot{(selectorKnobWidth - 1) / 2.0, (selectorKnobHeight - 1) / 2.0};
    constexpr paint::Point knobCentre{4, pivot.y};
    paint::fillCircle(knob, pivot, 4.5, pivotGrey);
    knob.fillRect(int(knobCentre.x), int(pivot.y) - 1, int(pivot.x - knobCentre.x) + 1, 3, leverGrey);
    paint::fillCircle(knob, knobCentre, 3.5, knobBrown);
    // Light from the upper left.
    const paint::Point shine[] = {{2, 4}, {3, 3}};
    paint::drawPolyline(knob, shine, knobHighlight);
    return knob;
}

}  // namespace

Canvas paintSelectorKnob(Lever lever) {
    const Canvas left = paintLeverLeft();
    return lever == Lever::left ? left : left.flippedHorizontally();
}

Canvas paintModeKnob() {
    Canvas knob(modeKnobWidth, modeKnobHeight);
    constexpr paint::Point centre{(modeKnobWidth - 1) / 2.0, (modeKnobHeight - 1) / 2.0};
    paint::fillCircle(knob, centre, modeKnobHeight / 2.0, modeKnobRim);
    paint::fillCircle(knob, centre, modeKnobHeight / 2.0 - 1.5, modeKnobFace);
    // A groove two pixels wide from lower left to upper right.
    for (double shift : {-0.5, 0.5}) {
        const paint::Point groove[] = {{centre.x + shift - 7, centre.y + 7},
                                       {centre.x + shift + 7, centre.y - 7}};
        paint::drawPolyline(knob, groove, modeKnobGroove);
    }
    return knob;
}

}  // namespace navigation_display
