// A drawing that repaints only where the items changed leaves the canvas as
// a drawing of the whole canvas would, pixel for pixel: over the built-in
// flight for every module, with and without the outside shown, and over
// random states of the fixture in which elements appear and disappear,
// move, turn and change their texts and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "canvas_equality.h"
#include "default_scenario.h"
#include "gauge_deliverables.h"
#include "host/drawing/renderer.h"
#include "host/panel/panel.h"
#include "scenario.h"
#include "scenario_player.h"

namespace {

using host::Canvas;
using host::Panel;
using host::Renderer;

// A panel drawn by a renderer that repaints changes, beside one that
// paints every drawing whole.
struct TwoDrawings {
    TwoDrawings(const std::string& path, bool outside)
        : panel(path),
          repainting({.outside = outside}),
          whole({.outside = outside, .repaintChanges = false}) {
        panel.attachDrawer(&repainting);
        panel.start();
    }
    // Runs a frame and draws its state whole too; the difference, if any.
    std::string frame() {
        panel.runFrame();
        whole.drawTree(panel);
        return canvas_equality::firstDifference(repainting.canvas(), whole.canvas());
    }
    Panel panel;
    Renderer repainting;
    Renderer whole;
};

struct FlightCase {
    const char* path;
    bool outside;
};

class FlightRepaint : public testing::TestWithParam<FlightCase> {};

TEST_P(FlightRepaint, EveryFrameIsTheWholeDrawing) {
    TwoDrawings drawings(GetParam().path, GetParam().outside);
    const gaugeview::Scenario scenario =
        gaugeview::parseScenario(gaugeview::defaultScenarioText(), "default");
    const std::string module = gaugeview::moduleNameOf(GetParam().path);
    gaugeview::Timeline timeline(scenario, module, drawings.panel.gaugeName());
    std::size_t nextClick = 0;
    for (int frame = 0; frame < scenario.frameCount(); ++frame) {
        const double time = scenario.frameTime(frame);
        timeline.apply(time, drawings.panel.variables());
        for (; nextClick < scenario.clicks.size() && scenario.clicks[nextClick].time <= time + 1e-9;
             ++nextClick)
            if (gaugeview::filterMatches(scenario.clicks[nextClick].gauge, module,
                                         drawings.panel.gaugeName()))
                drawings.panel.click(scenario.clicks[nextClick].x, scenario.clicks[nextClick].y);
        const std::string difference = drawings.frame();
        ASSERT_EQ(difference, "") << "frame " << frame << " (" << time << " s)";
        // Now and then against a renderer that has never drawn before.
        if (frame % 200 == 0) {
            ASSERT_EQ(canvas_equality::firstDifference(
                          drawings.repainting.canvas(),
                          host::render(drawings.panel, {.outside = GetParam().outside})),
                      "")
                << "frame " << frame;
        }
    }
    // The flight holds frames that repaint a part only, and the part is
    // smaller than the whole: otherwise nothing above was repainted in part.
    const host::PaintCounts& counts = drawings.repainting.paintCounts();
    EXPECT_LT(counts.wholeDrawings, counts.drawings / 10);
    EXPECT_LT(counts.paintedPixels, counts.canvasPixels / 2);
    EXPECT_GT(counts.paintedPixels, 0);
}

// Every gauge module, with and without its outside.
std::vector<FlightCase> everyModule() {
    std::vector<FlightCase> cases;
    for (const auto& module : gauge_modules::deliverables)
        for (const bool outside : {false, true}) cases.push_back({module.path, outside});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Modules, FlightRepaint, testing::ValuesIn(everyModule()),
                         [](const testing::TestParamInfo<FlightCase>& flight) {
                             return gaugeview::moduleNameOf(flight.param.path) +
                                    (flight.param.outside ? "_outside" : "");
                         });

// The fixture's tokens: its needle's angle, its icon's picture (2 hides the
// needle), the readout's number (negative hides it) and colour, the
// identifier's text and number, the sprite's shift and turn; a click on its
// child area switches its mode lamp.
TEST(RandomRepaint, FixtureStatesAreTheWholeDrawing) {
    for (const bool outside : {false, true}) {
        TwoDrawings drawings(MODULE_FIXTURE, outside);
        host::VariableStore& values = drawings.panel.variables();
        std::mt19937 random(outside ? 7 : 3);
        const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
        const auto between = [&](double low, double high) {
            return std::uniform_real_distribution<double>(low, high)(random);
        };
        double angle = 0;
        for (int frame = 0; frame < 1500; ++frame) {
            // Most frames change a few things, some none, as a flight does.
            if (chance(40)) angle = chance(10) ? std::round(between(-4, 4)) * 90 : between(-720, 720);
            if (chance(2)) angle = NAN;
            values.setDouble(65, angle);
            if (chance(20)) values.setDouble(66, static_cast<double>(static_cast<int>(random() % 5) - 1));
            if (chance(20)) values.setDouble(67, chance(30) ? -1.0 : std::round(between(0, 999)));
            if (chance(10)) values.setDouble(68, chance(50) ? 1.0 : 0.0);
            if (chance(10))
                values.setText(47, std::string(random() % 4, static_cast<char>('A' + random() % 26)));
            if (chance(10)) values.setInteger(42, static_cast<std::int32_t>(random() % 100));
            if (chance(25)) values.setDouble(69, between(-40, 40));
            if (chance(25)) values.setDouble(70, chance(20) ? 0.0 : between(-400, 400));
            if (chance(5)) drawings.panel.click(35, 5);
            const std::string difference = drawings.frame();
            ASSERT_EQ(difference, "") << (outside ? "outside shown, " : "") << "frame " << frame;
        }
        const host::PaintCounts& counts = drawings.repainting.paintCounts();
        EXPECT_LT(counts.wholeDrawings, 10);
        EXPECT_LT(counts.paintedPixels, counts.canvasPixels);
    }
}

// Whatever may have left the canvas other than its items say is painted
// whole: the first drawings, a drawing after invalidate(), another panel.
TEST(RepaintCounts, WholeWhereTheCanvasMayNotHoldTheItems) {
    auto owned = std::make_unique<Panel>(MODULE_FIXTURE);
    Panel& first = *owned;
    Renderer renderer;
    first.attachDrawer(&renderer);
    first.start();
    first.runFrame();
    first.runFrame();
    const host::PaintCounts& counts = renderer.paintCounts();
    EXPECT_EQ(counts.wholeDrawings, 2);  // each canvas once
    first.runFrame();
    EXPECT_EQ(counts.wholeDrawings, 2);
    EXPECT_EQ(counts.paintedPixels, 2 * counts.canvasPixels / 3);  // nothing changed: nothing painted
    first.variables().setDouble(65, 33);
    first.runFrame();
    EXPECT_GT(counts.paintedPixels, 2 * counts.canvasPixels / 4);
    EXPECT_LT(counts.paintedPixels, 3 * counts.canvasPixels / 4);

    renderer.invalidate();
    first.runFrame();
    EXPECT_EQ(counts.wholeDrawings, 3);
    first.runFrame();
    EXPECT_EQ(counts.wholeDrawings, 4);  // the other canvas was forgotten too

    // The same module again, maybe where the first panel lay.
    first.kill();
    owned.reset();
    Panel second(MODULE_FIXTURE);
    second.attachDrawer(&renderer);
    second.start();
    second.runFrame();
    EXPECT_EQ(counts.wholeDrawings, 5);
}

}  // namespace
