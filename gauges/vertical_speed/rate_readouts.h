/*
 * Callbacks that set one readout's text and visibility and return its rate in hundreds.
 */
#pragma once

#include "frame/records.h"

namespace vertical_speed {

double GAUGE_CALL upperGreenReadout(double value);
double GAUGE_CALL upperAmberReadout(double value);
double GAUGE_CALL lowerGreenReadout(double value);
double GAUGE_CALL lowerAmberReadout(double value);

}  // namespace vertical_speed
