// The bench's scenario line brings back what the page shows: the values, and
// the module's own state as the clicks that made it, settled. Played by
// gaugeview or opened in the bench, the line draws the picture the bench
// shows, pixel for pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench.h"
#include "canvas_equality.h"
#include "default_scenario.h"
#include "image_reading.h"
#include "program_run.h"
#include "scenario_player.h"

namespace {

int differingPixels(const host::Canvas& shown, const reading::RgbImage& replayed) {
    if (replayed.width != shown.width() || replayed.height != shown.height()) return -1;
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!(replayed.at(x, y) == host::unpackColour(shown.row(y)[x]))) ++differing;
    return differing;
}

// The line as the page copies and saves it, in the outside view at 2x,
// played by gaugeview to the picture of its last frame in that view and
// scale, and opened in a bench of its own: at its last frame at once, in
// that view and scale.
TEST(BenchScenarioLine, BringsTheBenchsPictureBackPlayedOrOpened) {
    gaugeview::Bench bench(
        gaugeview::BenchSetup{.modules = {MODULE_NAVIGATION_DISPLAY}, .process = {GAUGEVIEW}});
    bench.setOutside(true);
    bench.setScale(2);
    const gaugeview::Scenario flight =
        gaugeview::parseScenario(gaugeview::defaultScenarioText(), "built-in flight");
    bench.load(flight);
    EXPECT_EQ(bench.frame(), 0);  // a flight opens at its start
    // The built-in flight turns the knob to rose mode before this key frame.
    double time = -1;
    for (const auto& key : flight.keys)
        if (key.label == "rose_magenta") time = key.time;
    ASSERT_GE(time, 0);
    bench.seek(gaugeview::frameAt(flight, time));
    bench.close();
    const std::string line = bench.scenarioLine();
    EXPECT_NE(line.find("\n0 gauge=Vannick click="), std::string::npos) << line;
    const host::Canvas* shown = bench.module(0).picture();
    ASSERT_NE(shown, nullptr);
    EXPECT_LT(shown->originY(), 0);  // the knobs above the screen
    const host::Canvas enlarged = shown->scaled(2);

    const auto folder =
        std::filesystem::temp_directory_path() / ("scenario_line_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string scenario = (folder / "bench.scenario").string();
    std::ofstream(scenario) << line << "\n";
    const std::string png = (folder / "line.png").string();
    const ProgramRun run =
        runGaugeview({MODULE_NAVIGATION_DISPLAY, "--no-progress", "--scenario", scenario, "-o", png});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(differingPixels(enlarged, reading::readPng(png)), 0) << "the line:\n" << line;
    // Its key frame is the same picture.
    EXPECT_EQ(differingPixels(enlarged, reading::readPng((folder / "line-bench.png").string())), 0);
    // The command line's scale and view win over the line's.
    const ProgramRun plain = runGaugeview(
        {MODULE_NAVIGATION_DISPLAY, "--no-progress", "--scenario", scenario, "--scale", "1", "-o", png});
    ASSERT_EQ(plain.status, 0) << plain.output;
    EXPECT_EQ(differingPixels(*shown, reading::readPng(png)), 0);
    std::filesystem::remove_all(folder);

    gaugeview::Bench opened(
        gaugeview::BenchSetup{.modules = {MODULE_NAVIGATION_DISPLAY}, .process = {GAUGEVIEW}});
    opened.load(gaugeview::parseScenario(line, "bench line"));
    EXPECT_EQ(opened.frame(), opened.scenario()->frameCount() - 1);
    EXPECT_TRUE(opened.outside());
    EXPECT_EQ(opened.scale(), 2);
    EXPECT_TRUE(canvas_equality::sameCanvas(*opened.module(0).picture(), *shown));
    opened.close();
    EXPECT_TRUE(canvas_equality::sameCanvas(*opened.module(0).picture(), *shown));
    // Played, it is a scenario like any other: a seek back shows its start.
    opened.load(gaugeview::parseScenario(line, "bench line"));
    opened.seek(0);
    EXPECT_EQ(opened.frame(), 0);
}

}  // namespace
