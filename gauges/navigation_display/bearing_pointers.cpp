// Arc mode points at the chosen sources with short marks where the bearing
// and its opposite meet the arc, each only within 45 degrees of straight
// up; rose mode draws full-length pointers for the second VOR and the ADF.
#include "bearing_pointers.h"

#include "frame/float_state.h"
#include "frame/gauge.h"
#include "navigation_display.h"
#include "navigation_display_elements.h"

namespace navigation_display {
namespace {

constexpr double degreesPerRadialUnit = 0.005494505494505495;  // the radial comes in 1/182 degree

// low < angle < high; each mark shows inside either of its two windows.
struct OpenRange {
    double low;
    double high;
    bool contains(double angle) const { return low < angle && angle < high; }
};
struct ArcWindows {
    OpenRange first;
    OpenRange second;
    bool contain(double angle) const { return first.contains(angle) || second.contains(angle); }
};
constexpr OpenRange noWindow{0, 0};

bool firstVorChosen() { return LeftSelector == 0.0; }
bool secondVorChosen() { return RightSelector == 1.0; }
bool adfChosen() { return RightSelector == 0.0 || LeftSelector == 1.0; }

struct ArcMark {
    gauge::NeedleElement& element;
    bool (*chosen)();
    ArcWindows windows;
};

// The first VOR's marks are reduced into 0 to 360 (the tail into -180 to
// 360); the other marks take their bearing as it comes: 0 to 360 for the
// second VOR, -180 to 180 for the ADF. A tail stands at the bearing - 180.
// clang-format off
const ArcMark vor1Head{arcVor1Head, firstVorChosen,  {{0, 45},   {315, 360}}};
const ArcMark vor1Tail{arcVor1Tail, firstVorChosen,  {{-45, 45}, {315, 360}}};
const ArcMark vor2Head{arcVor2Head, secondVorChosen, {{0, 45},   {315, 360}}};
const ArcMark vor2Tail{arcVor2Tail, secondVorChosen, {{-45, 45}, noWindow}};
const ArcMark adfHead {arcAdfHead,  adfChosen,       {{-45, 45}, noWindow}};
const ArcMark adfTail {arcAdfTail,  adfChosen,       {{-45, 0},  {-360, -315}}};
// clang-format on

double showArcMark(const ArcMark& mark, double angle) {
    gauge::setHidden(mark.element.header, !(arcMode() && mark.chosen() && mark.windows.contain(angle)));
    return angle;
}

// The bearing of the first VOR relative to the nose, B + 180 - H, brought
// into 0 to 360 for headings from 0 to 360; `back` is 180 for the tail.
double firstVorAngle(double radial, double back) {
    const double heading = registered::heading.value;
    // Refreshed for the callbacks that read the heading after this one; this
    // one goes on with the value it read.
    gauge::lookupVariable(registered::heading);
    // Rounded as a double rounds it, also for a radial so small that the
    // bearing lies below the smallest normal double.
    const double bearing = gauge::doubleProduct(radial, degreesPerRadialUnit) - back;
    double angle;
    if (heading >= 0.0 && heading < 180.0)
        angle = bearing - heading - 180.0;
    else if (heading >= 180.0 && heading <= 360.0)
        angle = bearing - heading + 180.0;
    else
        angle = bearing;
    if (angle < 0.0) angle += 360.0;
    return angle;
}

}  // namespace

double GAUGE_CALL leftKnobIndex(gauge::ModuleVariable*) { return LeftSelector == 0.0 ? 1.0 : 0.0; }
double GAUGE_CALL rightKnobIndex(gauge::ModuleVariable*) { return RightSelector == 0.0 ? 0.0 : 1.0; }

double GAUGE_CALL arcVor1HeadAngle(gauge::ModuleVariable* variable) {
    return showArcMark(vor1Head, firstVorAngle(variable->value, 0.0));
}

double GAUGE_CALL arcVor1TailAngle(gauge::ModuleVariable* variable) {
    return showArcMark(vor1Tail, firstVorAngle(variable->value, 180.0));
}

double GAUGE_CALL arcVor2HeadAngle(gauge::ModuleVariable* variable) {
    return showArcMark(vor2Head, variable->value);
}
double GAUGE_CALL arcVor2TailAngle(gauge::ModuleVariable* variable) {
    return showArcMark(vor2Tail, variable->value - 180.0);
}
double GAUGE_CALL arcAdfHeadAngle(gauge::ModuleVariable* variable) {
    return showArcMark(adfHead, variable->value);
}
double GAUGE_CALL arcAdfTailAngle(gauge::ModuleVariable* variable) {
    return showArcMark(adfTail, variable->value - 180.0);
}

// The rose pointers show while their source's flag says it gives data: the
// second VOR from a flag value of 1.0 up, the ADF for any flag but 0.0.
double GAUGE_CALL roseVor2Angle(gauge::ModuleVariable* variable) {
    gauge::setHidden(roseVor2Pointer.header, !(roseMode() && registered::vor2Flag.value >= 1.0));
    return variable->value;
}

double GAUGE_CALL roseAdfAngle(gauge::ModuleVariable* variable) {
    gauge::setHidden(roseAdfPointer.header, !(roseMode() && registered::adfFlag.value != 0.0));
    return variable->value;
}

}  // namespace navigation_display
