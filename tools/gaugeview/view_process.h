// The module's side of a one-shot view, in the child process that runs
// it: takes the steps its parent orders, one command at a time, and
// answers each once it has taken them all.
#pragma once

#include "host/loaded_module/call_trace.h"

namespace gaugeview {

// Serves commands on `channel` until the parent closes it; returns the exit
// status: 1 after a step that failed, which has printed its message.
int serveView(host::CallTrace& trace, int channel);

}  // namespace gaugeview
