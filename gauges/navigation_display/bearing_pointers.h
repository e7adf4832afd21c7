// The bearing marks on the arc, the rose bearing pointers and the two
// selector knobs.
#pragma once

#include "frame/records.h"

namespace navigation_display {

double GAUGE_CALL leftKnobIndex(gauge::ModuleVariable*);
double GAUGE_CALL rightKnobIndex(gauge::ModuleVariable*);

double GAUGE_CALL arcVor1HeadAngle(gauge::ModuleVariable* variable);
double GAUGE_CALL arcVor1TailAngle(gauge::ModuleVariable* variable);
double GAUGE_CALL arcVor2HeadAngle(gauge::ModuleVariable* variable);
double GAUGE_CALL arcVor2TailAngle(gauge::ModuleVariable* variable);
double GAUGE_CALL arcAdfHeadAngle(gauge::ModuleVariable* variable);
double GAUGE_CALL arcAdfTailAngle(gauge::ModuleVariable* variable);

double GAUGE_CALL roseVor2Angle(gauge::ModuleVariable* variable);
double GAUGE_CALL roseAdfAngle(gauge::ModuleVariable* variable);

}  // namespace navigation_display
