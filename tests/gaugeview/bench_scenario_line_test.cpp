// The bench's scenario line brings back what the page shows: the values, and
// the module's own state as the clicks that made it. Played by gaugeview, the
// line draws the picture the bench shows, pixel for pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench.h"
#include "default_scenario.h"
#include "image_reading.h"
#include "program_run.h"
#include "scenario_player.h"

namespace {

TEST(BenchScenarioLine, ReplaysToThePictureTheBenchShows) {
    gaugeview::Bench bench(gaugeview::BenchSetup{.modules = {MODULE_VANNICK}, .process = {GAUGEVIEW}});
    const gaugeview::Scenario flight =
        gaugeview::parseScenario(gaugeview::defaultScenarioText(), "built-in flight");
    bench.load(flight);
    // The built-in flight turns the knob to rose mode before this key frame.
    double time = -1;
    for (const auto& key : flight.keys)
        if (key.label == "rose_magenta") time = key.time;
    ASSERT_GE(time, 0);
    bench.seek(gaugeview::frameAt(flight, time));
    const std::string line = bench.scenarioLine();
    EXPECT_NE(line.find("\n0 gauge=Vannick click="), std::string::npos) << line;

    const auto folder =
        std::filesystem::temp_directory_path() / ("scenario_line_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string scenario = (folder / "bench.scenario").string();
    // The line's values and clicks at 0, and a key frame once the values
    // that gauges read one update late have settled.
    std::ofstream(scenario) << line << "\n0.3 key=replayed\n";
    const std::string gif = (folder / "line.gif").string();
    const ProgramRun run = runGaugeview({MODULE_VANNICK, "--no-progress", "--scenario", scenario, "-o", gif});
    ASSERT_EQ(run.status, 0) << run.output;
    const reading::RgbImage replayed = reading::readPng((folder / "line-replayed.png").string());

    const host::Canvas* shown = bench.module(0).picture();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(replayed.width, shown->width());
    ASSERT_EQ(replayed.height, shown->height());
    int differing = 0;
    for (int y = 0; y < shown->height(); ++y)
        for (int x = 0; x < shown->width(); ++x)
            if (!(replayed.at(x, y) == shown->at(shown->originX() + x, shown->originY() + y))) ++differing;
    EXPECT_EQ(differing, 0) << "pixels that differ; the line:\n" << line;
    std::filesystem::remove_all(folder);
}

}  // namespace
