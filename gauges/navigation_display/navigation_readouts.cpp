// The wind shows in both modes and is never hidden. The first VOR's texts
// show while its flag is set; each hides at the first test that fails and
// then keeps its last text until it shows again.
#include "navigation_readouts.h"

#include <cmath>

#include "frame/float_state.h"
#include "frame/gauge.h"
#include "frame/text_format.h"
#include "navigation_display.h"
#include "navigation_display_elements.h"
#include "readout_text.h"

namespace navigation_display {
namespace {

constexpr char degreeSign[] = "\xB0";  // Windows code page 1252

// Hides the readout and answers false when the test failed.
bool passes(gauge::StringElement& readout, bool test) {
    if (!test) gauge::setHidden(readout.header, true);
    return test;
}

void show(gauge::StringElement& readout) { gauge::setHidden(readout.header, false); }

// The time to go in whole minutes and hours, or nothing when it cannot be
// shown: more than 23 hours (an infinite time from a zero speed included),
// a negative time from a negative speed, or no number at all.
struct TimeToGo {
    bool shows;
    double hours;
    double minutes;
};

TimeToGo timeToGo(double distance, double speed) {
    // At a standstill the time is infinite: never divided out.
    if (speed == 0.0) return {false, 0.0, 0.0};
    const double totalMinutes = distance / speed * 60.0;
    // Cut to a whole number only where a 32-bit integer holds it.
    if (!(totalMinutes >= 0.0 && totalMinutes < 2147483648.0) || std::signbit(totalMinutes))
        return {false, 0.0, 0.0};
    const std::int32_t wholeMinutes = static_cast<std::int32_t>(totalMinutes);
    const double minutes = wholeMinutes % 60;
    // Keeps a fraction below 1/60 of an hour, which "%2.0f" drops.
    const double hours = (totalMinutes - minutes) * 0.016666666666666666;
    return {hours <= 23.0, hours, minutes};
}

}  // namespace

double GAUGE_CALL windSpeedText(double value) {
    writeNumber(windSpeedReadout, "%3.0f", value);
    return value;
}

double GAUGE_CALL windDirectionText(double value) {
    writeNumber(windDirectionReadout, "%3.0f", value);
    return value;
}

// Where the wind blows to, relative to the heading of token 86; reduced once
// when above 360, never raised. Two values that far apart overflow to
// infinity, as a double does.
double GAUGE_CALL windArrowAngle(gauge::ModuleVariable* variable) {
    double angle = gauge::asDouble(variable->value - -180.0 - registered::windHeading.value);
    if (angle > 360.0) angle -= 360.0;
    return angle;
}

double GAUGE_CALL identText(double value) {
    if (!passes(identReadout, firstVorGivesData())) return value;
    show(identReadout);
    writeIdentifier(identReadout, gauge::textValue(identReadout.variables[0]), Printer::runtimeSprintf);
    return value;
}

double GAUGE_CALL courseText(double value) {
    if (!passes(courseReadout, firstVorGivesData())) return value;
    show(courseReadout);
    writeNumber(courseReadout, "%03.0f", value, degreeSign);
    return value;
}

// No distance, a negative one or not a number reads 0.0.
double GAUGE_CALL distanceText(double value) {
    const double distance = value > 0.0 ? value : 0.0;
    if (!passes(distanceReadout, firstVorGivesData())) return distance;
    show(distanceReadout);
    writeNumber(distanceReadout, "%3.1f", distance);
    return distance;
}

double GAUGE_CALL distanceUnitText(double value) {
    if (!passes(distanceUnitLabel, firstVorGivesData())) return value;
    if (!passes(distanceUnitLabel, value > 0.0)) return value;
    show(distanceUnitLabel);
    writeText(distanceUnitLabel, "NM");
    return value;
}

double GAUGE_CALL timeToGoText(double value) {
    if (!passes(timeReadout, firstVorGivesData())) return value;
    if (!passes(timeReadout, value > 0.0)) return value;
    const TimeToGo time = timeToGo(value, timeReadout.variables[1].value);
    if (!passes(timeReadout, time.shows)) return value;
    show(timeReadout);
    char text[16];  // hours 0 to 23, minutes 0 to 59
    runtimeSprintf(text, "%2.0f:%02.0f", time.hours, time.minutes);
    writeText(timeReadout, text);
    return value;
}

}  // namespace navigation_display
