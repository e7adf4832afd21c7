// Plays a scenario to a gauge in a one-shot view's child: each frame takes
// the timeline's values and the clicks that are due, runs the gauge's
// update, generate and draw, and goes into the animated GIF (or only the
// last frame into a PNG file); key frames also become PNG files. The
// sequence of frames is ours; the child takes them as steps.
#pragma once

#include <string>
#include <vector>

#include "one_shot_view.h"
#include "scenario.h"

namespace gaugeview {

struct PlayRequest {
    std::string modulePath;
    std::string gaugeName;
    // The animated GIF, or with .png the picture of the last frame; key
    // frames go beside it, as STEM-LABEL.png.
    std::string outputPath;
    int scale = 1;
    bool progress = true;
};

struct PlayResult {
    int frames = 0;
    std::vector<std::string> keyFrames;
};

// The module's name as panels and scenario filters use it: the file name
// without folder and extension.
std::string moduleNameOf(const std::string& path);

// The frame that shows a moment: the first at or after it, within the scenario.
int frameAt(const Scenario& scenario, double time);

// Throws ViewOver once the child's work is over.
PlayResult playScenario(OneShotView& view, const Scenario& scenario, const PlayRequest& request);

}  // namespace gaugeview
