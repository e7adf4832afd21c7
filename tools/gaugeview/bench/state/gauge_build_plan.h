// How the bench builds a module itself: the sources it watches and the
// command it runs when they change. A module the project's build made (in
// a native tree that `make` configured, which lists it in its
// gauge_modules.txt) is built by `make gauge GAUGE=<gauge>` from the
// source root, on edits to its gauge's folder and to what every module
// compiles in. The user's own command (--build) replaces make; for a
// module in no source tree it watches the folder it runs in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "build_runner.h"

namespace gaugeview {

struct BuildPlan {
    std::vector<std::string> watched;  // folders, each with those below it
    std::vector<std::string> leftOut;  // folders below them that are no sources
    BuildCommand command;
};

// The gauge a module of a source tree's native build is, and that tree:
// nothing for a file the build did not make there.
struct GaugeOfModule {
    std::string root;   // the source tree
    std::string tree;   // the build tree that made the module
    std::string gauge;  // its folder in gauges/
};
std::optional<GaugeOfModule> gaugeOfModule(const std::string& modulePath);

// Nothing when the bench has nothing to build the module with: neither a
// source tree nor a command. `userCommand` is the user's own command line,
// run by /bin/sh in `folder`.
std::optional<BuildPlan> buildPlanFor(const std::string& modulePath,
                                      const std::optional<std::string>& userCommand,
                                      const std::string& folder);

}  // namespace gaugeview
