/*
 * Declares three overlay callbacks that return 1 or -1; enginePageIndex also sets enginePageFlag,
 * which wheelPageIndex reads.
 */
#pragma once

#include "frame/records.h"

namespace system_display {

double GAUGE_CALL spoilerArrowsIndex(gauge::ModuleVariable* variable);
double GAUGE_CALL doorPageIndex(gauge::ModuleVariable* variable);
double GAUGE_CALL enginePageIndex(gauge::ModuleVariable* variable);

}  // namespace system_display
