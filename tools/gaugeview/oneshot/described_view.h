// gaugeview's one-shot for a .gau: the module runs in our host's Windows
// build under Wine (a module server), which describes each frame; this
// program draws the descriptions, as the same renderer draws a .so, and
// keeps every deadline on its own clock.
#pragma once

#include <optional>

#include "scenario.h"
#include "view_options.h"

namespace gaugeview {

// Whether the file is a Windows module: it starts as every PE file does.
bool isWindowsModule(const std::string& path);

// Returns the exit status; says on the error output what went wrong.
int describedView(const ViewOptions& options, const std::optional<Scenario>& scenario);

}  // namespace gaugeview
