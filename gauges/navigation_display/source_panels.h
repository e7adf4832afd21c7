// The two source panels in the lower corners: label and pointer symbol of
// the source each shows, its identifier and, for a VOR, its distance.
#pragma once

#include "frame/records.h"

namespace navigation_display {

double GAUGE_CALL leftSourceIndex(gauge::ModuleVariable*);
double GAUGE_CALL rightSourceIndex(gauge::ModuleVariable*);
double GAUGE_CALL leftIdentText(double value);
double GAUGE_CALL rightIdentText(double value);
double GAUGE_CALL leftDistanceText(double value);
double GAUGE_CALL rightDistanceText(double value);

}  // namespace navigation_display
