/*
 * Turns the heading into one label's angle and, on the same call, sets that label's Hidden bit
 * from its window and the mode.
 */
#include "heading_labels.h"

#include "frame/gauge.h"
#include "navigation_display.h"
#include "navigation_display_elements.h"

namespace navigation_display {
namespace {

bool contains(const HeadingRange& range, double a) {
    if (range.empty) return false;
    return a >= range.low && (range.highIncluded ? a <= range.high : a < range.high);
}

}  // namespace

double headingLabelAngle(const HeadingLabel& label, double heading) {
    const double a = 360.0 - heading;
    const bool inWindow = contains(label.window[0], a) || contains(label.window[1], a);
    gauge::setHidden(headingLabelElements[static_cast<std::size_t>(label.label)].header,
                     !(inWindow && arcMode()));
    // Heading 90 gives a = 270, so label 9 returns 360: straight up.
    return a + label.d;
}

}  // namespace navigation_display
