// gaugeview --serve: the live bench for the modules on the command line.
#pragma once

#include "view_options.h"

namespace gaugeview {

// Prints the bench's address and serves until SIGINT or SIGTERM; returns
// the exit status.
int serve(const ViewOptions& options);

}  // namespace gaugeview
