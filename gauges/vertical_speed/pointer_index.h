/*
 * Callbacks that turn the variable's value into each half's picture number.
 */
#pragma once

#include "frame/records.h"

namespace vertical_speed {

double GAUGE_CALL upperPointerIndex(gauge::ModuleVariable* variable);
double GAUGE_CALL lowerPointerIndex(gauge::ModuleVariable* variable);

}  // namespace vertical_speed
