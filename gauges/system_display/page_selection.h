#pragma once

#include "frame/records.h"

namespace system_display {

// The wheel page's picture, and which page shows, from the gear position.
double GAUGE_CALL wheelPageIndex(gauge::ModuleVariable* variable);

}  // namespace system_display
