// The wind readouts and arrow, top left, and the first VOR's readouts, top
// right: identifier, course, distance with its unit, and time to go.
#pragma once

#include "frame/records.h"

namespace navigation_display {

double GAUGE_CALL windSpeedText(double value);
double GAUGE_CALL windDirectionText(double value);
double GAUGE_CALL windArrowAngle(gauge::ModuleVariable* variable);

double GAUGE_CALL identText(double value);
double GAUGE_CALL courseText(double value);
double GAUGE_CALL distanceText(double value);
double GAUGE_CALL distanceUnitText(double value);
double GAUGE_CALL timeToGoText(double value);

}  // namespace navigation_display
