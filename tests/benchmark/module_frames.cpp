// Plays frames of the built-in flight to one gauge module, without drawing,
// so that valgrind's instruction count of the run (module_instructions.sh)
// shows what the module's own code costs a frame. Every frame is a new state.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "default_scenario.h"
#include "host/panel/panel.h"
#include "scenario.h"
#include "scenario_player.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: module_frames MODULE FRAMES\n");
        return 2;
    }
    try {
        const std::string path = argv[1];
        const int frames = std::atoi(argv[2]);
        host::Panel panel(path);
        const gaugeview::Scenario scenario =
            gaugeview::parseScenario(gaugeview::defaultScenarioText(), "default");
        gaugeview::Timeline timeline(scenario, gaugeview::moduleNameOf(path), panel.gaugeName());
        panel.start();
        for (int frame = 0; frame < frames; ++frame) {
            timeline.apply(scenario.frameTime(frame % scenario.frameCount()), panel.variables());
            panel.runFrame();
        }
        panel.kill();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "module_frames: %s\n", error.what());
        return 1;
    }
    return 0;
}
