// The digital readouts above and below the scale, in hundreds of ft/min:
// green from 3,100 to 5,999 ft/min, amber from 6,000 on, never above 99.
// A hidden readout keeps its last text.
#include "rate_readouts.h"

#include "frame/gauge.h"
#include "frame/text_format.h"
#include "vertical_speed.h"
#include "vertical_speed_elements.h"

namespace vertical_speed {
namespace {

constexpr double greenLowest = 31;
constexpr double greenHighest = 59;
constexpr double amberLowest = 60;
constexpr double amberCap = 99;

// Shows the whole number when the readout's range holds it; anything else,
// not-a-number included, hides the readout without touching its text.
void show(gauge::StringElement& readout, double hundreds, bool inRange) {
    gauge::setHidden(readout.header, !inRange);
    if (inRange) wsprintfA(readout.textBuffer, "%2d", static_cast<int>(hundreds));
}

double green(gauge::StringElement& readout, double hundreds) {
    show(readout, hundreds, hundreds >= greenLowest && hundreds <= greenHighest);
    return hundreds;
}

double amber(gauge::StringElement& readout, double hundreds) {
    const double capped = hundreds > amberCap ? amberCap : hundreds;
    show(readout, capped, capped >= amberLowest);
    return capped;
}

}  // namespace

double GAUGE_CALL upperGreenReadout(double value) { return green(upperGreenText, climbHundreds(value)); }
double GAUGE_CALL upperAmberReadout(double value) { return amber(upperAmberText, climbHundreds(value)); }
double GAUGE_CALL lowerGreenReadout(double value) { return green(lowerGreenText, descentHundreds(value)); }
double GAUGE_CALL lowerAmberReadout(double value) { return amber(lowerAmberText, descentHundreds(value)); }

}  // namespace vertical_speed
