// Where a module's call trace says the host is, in words.
#pragma once

#include <string>

#include "host/loaded_module/call_trace.h"

namespace gaugeview {

// "while loading it", "in the update routine of frame 3, in the callback of
// element 5 (needle, resource 300)", "in the module's unloading".
std::string describeWhere(const host::CallTrace& trace);

}  // namespace gaugeview
