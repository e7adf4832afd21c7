// What playing a scenario to a gauge needs beside the module's server:
// where a moment falls, what a play wrote.
#pragma once

#include <string>
#include <vector>

#include "scenario.h"

namespace gaugeview {

struct PlayResult {
    int frames = 0;
    int gifFrames = 0;  // after merging unchanged frames; none for a PNG
    std::vector<std::string> keyFrames;
};

// The frame that shows a moment: the first at or after it, within the scenario.
int frameAt(const Scenario& scenario, double time);

}  // namespace gaugeview
