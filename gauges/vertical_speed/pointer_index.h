/*
 * Both callbacks return a picture number, 0 meaning no pointer.
 */
#pragma once

#include "frame/records.h"

namespace pelmar {

double GAUGE_CALL upperPointerIndex(gauge::ModuleVariable* variable);
double GAUGE_CALL lowerPointerIndex(gauge::ModuleVariable* variable);

}  // namespace pelmar
