/*
 * Turns a moment into a frame by rounding up: 1.23 s at 10 fps gives 13.
 */
#include "scenario_player.h"

#include <algorithm>
#include <cmath>

namespace gaugeview {

int frameAt(const Scenario& scenario, double time) {
    const double frame = std::ceil(time * scenario.fps - 1e-9);
    return static_cast<int>(std::clamp(frame, 0.0, scenario.frameCount() - 1.0));
}

}  // namespace gaugeview
