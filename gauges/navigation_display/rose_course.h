// The rose compass card and the course set on it: course pointer, lateral
// deviation bar and deviation scale, in cyan or magenta.
#pragma once

#include "frame/records.h"

namespace navigation_display {

double GAUGE_CALL roseCardAngle(gauge::ModuleVariable* variable);
double GAUGE_CALL courseAngle(gauge::ModuleVariable* variable);
double GAUGE_CALL deviationOffset(gauge::ModuleVariable* variable);
double GAUGE_CALL deviationBarRotation(gauge::ModuleVariable* variable);
double GAUGE_CALL deviationScaleAngle(gauge::ModuleVariable* variable);

}  // namespace navigation_display
