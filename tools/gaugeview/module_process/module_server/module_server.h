// The module server's work: our host running one module, answering the
// tool's commands with descriptions of what the renderer would draw. It
// draws nothing itself and links no drawing library, so that it builds
// for Windows too, where it runs the real .gau under Wine.
#pragma once

#include "host/loaded_module/call_trace.h"
#include "server_channel.h"

namespace gaugeview::server {

// Serves until the tool quits or goes; returns the process's exit status.
int serveModule(ServerChannel& channel, host::CallTrace& trace);

}  // namespace gaugeview::server
