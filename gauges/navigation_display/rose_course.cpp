// In rose mode the compass card turns so that the heading stands at the
// top, and the course set stands at the course's mark on it. Angles are
// left as computed: the card's 360.0 at heading 0 is not brought to 0.0.
#include "rose_course.h"

#include "frame/float_state.h"
#include "frame/gauge.h"
#include "navigation_display.h"
#include "navigation_display_elements.h"

namespace navigation_display {
namespace {

// The host's code that selects the cyan set; every other code, the magenta.
constexpr std::int32_t cyanCourseCode = 128;

enum class CourseSet { none, cyan, magenta };

struct CourseSetElements {
    CourseSet set;
    gauge::NeedleElement& pointer;
    gauge::SpriteElement& bar;
};
const CourseSetElements courseSets[] = {
    {CourseSet::cyan, cyanCoursePointer, cyanDeviationBar},
    {CourseSet::magenta, magentaCoursePointer, magentaDeviationBar},
};

// The course set shows in rose mode only, and only while the first VOR gives data.
CourseSet shownCourseSet(std::int32_t code) {
    if (!roseMode() || !firstVorGivesData()) return CourseSet::none;
    return code == cyanCourseCode ? CourseSet::cyan : CourseSet::magenta;
}

// Stored as a double: values that far apart overflow to infinity.
double courseMinusHeading(const gauge::ModuleVariable& course) {
    return gauge::asDouble(course.value - registered::heading.value);
}

}  // namespace

double GAUGE_CALL roseCardAngle(gauge::ModuleVariable* variable) {
    gauge::setHidden(roseCompassCard.header, !roseMode());
    return 360.0 - variable->value;
}

double GAUGE_CALL courseAngle(gauge::ModuleVariable* variable) { return courseMinusHeading(*variable); }

// The host scales the deviation into the bar's sideways shift; it is not clipped.
double GAUGE_CALL deviationOffset(gauge::ModuleVariable* variable) { return variable->value; }

// Chooses the course set for this update: the code is looked up now, not
// taken from the end of the previous update.
double GAUGE_CALL deviationBarRotation(gauge::ModuleVariable* variable) {
    gauge::lookupVariable(registered::courseCode);
    const CourseSet shown = shownCourseSet(gauge::integerValue(registered::courseCode));
    for (const CourseSetElements& elements : courseSets) {
        gauge::setHidden(elements.pointer.header, elements.set != shown);
        gauge::setHidden(elements.bar.header, elements.set != shown);
    }
    return courseMinusHeading(*variable);
}

double GAUGE_CALL deviationScaleAngle(gauge::ModuleVariable* variable) {
    gauge::setHidden(deviationScale.header, !(roseMode() && firstVorGivesData()));
    return courseMinusHeading(*variable);
}

}  // namespace navigation_display
