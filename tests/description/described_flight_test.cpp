// Every module over the built-in flight, described frame by frame: the
// wire form reads back to the same bytes within the limits its load
// declared, and a renderer that holds only what it read draws every pixel
// as the renderer attached to the panel does.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "canvas_equality.h"
#include "default_scenario.h"
#include "gauge_deliverables.h"
#include "host/description/describe_panel.h"
#include "host/description/description_wire.h"
#include "host/drawing/renderer.h"
#include "host/panel/panel.h"
#include "scenario.h"
#include "scenario_player.h"

namespace {

// Gives the exact total, 0 for an empty set, which the test passes as the limit so that reading
// has to manage without any slack.
std::uint64_t pixelsOf(const host::PictureSet& set) {
    std::uint64_t pixels = 0;
    for (const host::Picture& picture : set.pictures) pixels += picture.pixels.size();
    return pixels;
}

// One module in one view. The path is kept as a bare pointer, so the string it points to must
// outlive the case.
struct FlightCase {
    const char* path;
    bool outside;
};

class DescribedFlight : public testing::TestWithParam<FlightCase> {};

// The attached renderer is driven by the panel while it runs. The remote one is handed only what
// was decoded from bytes, so anything the wire form loses shows up as a differing pixel.
TEST_P(DescribedFlight, ReadsBackAndDrawsTheSamePixels) {
    host::Panel panel(GetParam().path);
    // Both renderers need the same view, or their canvases would differ for a reason that has
    // nothing to do with the description.
    host::Renderer attached({.outside = GetParam().outside});
    host::Renderer remote({.outside = GetParam().outside});
    panel.attachDrawer(&attached);
    panel.start();

    // Pictures cross once, before the first frame; each frame then refers to them by id.
    const host::PictureSet pictures = host::describePictures(panel);
    const std::vector<std::uint8_t> pictureBytes = host::encodePictures(pictures);
    auto readPictures = host::readPictures(pictureBytes, {.pixels = pixelsOf(pictures)});
    // GoogleTest evaluates the streamed message only when the assertion fails, so std::get for the
    // error text is not reached while the variant holds pictures.
    ASSERT_TRUE(std::holds_alternative<host::PictureSet>(readPictures))
        << std::get<std::string>(readPictures);
    // Must come before the next statement, which moves the pictures out of the variant.
    EXPECT_EQ(host::encodePictures(std::get<host::PictureSet>(readPictures)), pictureBytes);
    remote.usePictures(std::move(std::get<host::PictureSet>(readPictures)));
    // Taken once, before any frame runs, and applied to all of them: a frame that outgrows what
    // the load declared fails to read.
    const host::FrameLimits limits = host::frameLimitsOf(panel);

    const gaugeview::Scenario scenario =
        gaugeview::parseScenario(gaugeview::defaultScenarioText(), "default");
    const std::string module = gaugeview::moduleNameOf(GetParam().path);
    gaugeview::Timeline timeline(scenario, module, panel.gaugeName());
    // Lives outside the loop so that each click is considered once over the whole flight. This
    // counts on the clicks being in order of time.
    std::size_t nextClick = 0;
    for (int frame = 0; frame < scenario.frameCount(); frame += 1) {
        const double time = scenario.frameTime(frame);
        timeline.apply(time, panel.variables());
        // The 1e-9 absorbs rounding in the frame time: a click at 0.3 still belongs to a frame
        // computed as 0.29999999999. A click meant for another gauge is passed over, but the index
        // moves on all the same.
        for (; nextClick < scenario.clicks.size() && scenario.clicks[nextClick].time <= time + 1e-9;
             ++nextClick)
            if (gaugeview::filterMatches(scenario.clicks[nextClick].gauge, module, panel.gaugeName()))
                panel.click(scenario.clicks[nextClick].x, scenario.clicks[nextClick].y);
        // Values and clicks come first so that this frame sees them. The attached renderer's
        // canvas is compared below as this call leaves it.
        panel.runFrame();

        const std::vector<std::uint8_t> bytes = host::encodeFrame(host::describeFrame(panel));
        const auto read = host::readFrame(bytes, limits);
        ASSERT_TRUE(std::holds_alternative<host::FrameDescription>(read))
            << "frame " << frame << ": " << std::get<std::string>(read);
        const auto& described = std::get<host::FrameDescription>(read);
        // Encoding what was read must give the same bytes, which catches a field that the reader
        // drops or changes.
        ASSERT_EQ(host::encodeFrame(described), bytes) << "frame " << frame;
        // Compared with the panel itself, because a wrong list would survive the round trip
        // unnoticed.
        ASSERT_EQ(described.drawn, panel.drawn()) << "frame " << frame;
        // Draws the decoded frame, not the one described directly from the panel.
        remote.draw(described);
        ASSERT_EQ(canvas_equality::firstDifference(remote.canvas(), attached.canvas()), "")
            << "frame " << frame;
    }
    // The drawing's own warnings, a missing font among them, reach the
    // caller either way.
    for (const std::string& warning : remote.takeWarnings())
        EXPECT_NE(std::find(panel.warnings().begin(), panel.warnings().end(), panel.path() + ": " + warning),
                  panel.warnings().end())
            << warning;
}

// Two cases for each deliverable and one for the fixture, in the outside view only: three
// deliverables would give seven cases.
std::vector<FlightCase> everyModule() {
    std::vector<FlightCase> cases;
    for (const auto& module : gauge_modules::deliverables)
        for (const bool outside : {false, true}) cases.push_back({module.path, outside});
    cases.push_back({MODULE_FIXTURE, true});
    return cases;
}

// The suffix keeps the two views of a module apart, as GoogleTest refuses duplicate names.
INSTANTIATE_TEST_SUITE_P(Modules, DescribedFlight, testing::ValuesIn(everyModule()),
                         [](const testing::TestParamInfo<FlightCase>& flight) {
                             return gaugeview::moduleNameOf(flight.param.path) +
                                    (flight.param.outside ? "_outside" : "");
                         });

// What the fixture's frame says is what its panel holds.
TEST(DescribedPanel, HoldsWhatThePanelHolds) {
    host::Panel panel(MODULE_FIXTURE);
    panel.start();
    panel.variables().setDouble(65, 33.5);  // the needle's angle
    panel.variables().setDouble(67, 123);   // the readout's number
    panel.runFrame();
    const host::FrameDescription frame = host::describeFrame(panel);
    // Stops the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(frame.elements.size(), panel.elements().size());
    EXPECT_EQ(frame.drawn, panel.drawn());
    EXPECT_EQ(frame.backgroundWidth, panel.element(0).pictures[0]->width);
    // The checks on angle and text run only for matching elements. These flags make the test fail
    // if no such element turned up, where it would otherwise pass without checking anything.
    bool sawNeedle = false, sawText = false;
    for (std::size_t i = 0; i < frame.elements.size(); ++i) {
        const host::ElementDescription& element = frame.elements[i];
        const host::InstalledElement& installed = panel.element(i);
        EXPECT_EQ(element.kind, installed.kind());
        EXPECT_EQ(element.hidden(), installed.hidden());
        ASSERT_EQ(element.pictures.size(), installed.pictures.size());
        const host::Picture* shown = installed.shownPicture();
        // An element that shows no picture must be described by an empty optional, not by some id.
        EXPECT_EQ(element.shownPicture.has_value(), shown != nullptr) << "element " << i;
        if (shown != nullptr) {
            EXPECT_EQ(*element.shownPicture, shown->id);
        }
        if (element.kind == gauge::needleKind) {
            EXPECT_EQ(element.angle, installed.result());
            sawNeedle = true;
        }
        // An empty text is skipped and does not count as seen, so the fixture must show at least
        // one real text.
        if (element.kind == gauge::stringKind && !element.text.empty()) {
            EXPECT_EQ(element.text, installed.text());
            EXPECT_EQ(element.foregroundColour, installed.colour());
            sawText = true;
        }
    }
    EXPECT_TRUE(sawNeedle);
    EXPECT_TRUE(sawText);
    const gauge::MouseArea* areas = panel.mouseAreas();
    // Both assertions guard the indexing with 0 that follows.
    ASSERT_NE(areas, nullptr);
    ASSERT_FALSE(frame.mouseAreas.empty());
    EXPECT_EQ(frame.mouseAreas[0].boxWidth, areas[0].boxWidth);
}

// A frame a renderer cannot hold to its tree order is refused, not drawn.
TEST(DescribedPanel, RendererRefusesDrawnOutOfTreeOrder) {
    host::Panel panel(MODULE_FIXTURE);
    panel.start();
    panel.runFrame();
    host::Renderer renderer;
    renderer.usePictures(host::describePictures(panel));
    host::FrameDescription frame = host::describeFrame(panel);
    // The swap needs two entries to put out of order.
    ASSERT_GE(frame.drawn.size(), 2u);
    // Turns a rising start such as 0, 1 into 1, 0; the indices themselves all stay valid.
    std::swap(frame.drawn[0], frame.drawn[1]);
    EXPECT_THROW(renderer.draw(frame), std::invalid_argument);
    // The size is one past the last index. As the only entry it cannot be out of order, so the
    // range alone is what gets refused, by the same renderer that has just thrown.
    frame.drawn = {frame.elements.size()};
    EXPECT_THROW(renderer.draw(frame), std::invalid_argument);
}

}  // namespace
