// The flight's GIF made beside the bench by gaugeview itself: the same file
// the command line writes, its progress to the last frame, a failure said
// as one, and one GIF at a time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "gif_making.h"
#include "program_run.h"

namespace {

using gaugeview::GifMaking;
using gaugeview::GifOrder;
using gaugeview::GifProgress;

// Ten frames a second from 0 s to 1 s with both ends drawn: 10 * 1 + 1 = 11 frames, the total the
// tests below expect.
const char* const shortFlight = "fps 10\n0 vertical_speed=0\n1 vertical_speed=1500\n";

// Polls every 20 ms until the stage is no longer making. If the time runs out first, the progress
// returned still says making, so callers must check its stage.
GifProgress waitForTheEnd(const GifMaking& making) {
    // Bounded, so that a GIF that never ends fails the test rather than hangs it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    GifProgress progress = making.progress();
    while (progress.stage == GifProgress::Stage::making && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        progress = making.progress();
    }
    return progress;
}

// Binary, so that GIF bytes come through unchanged. A file that cannot be opened reads as an empty
// string.
std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The scale and the setting here must match the arguments of the command line run in the first
// test, which compares the two GIFs byte for byte.
GifOrder pelmarOrder(const std::string& scenario) {
    GifOrder order;
    order.program = GAUGEVIEW;
    order.module = MODULE_VERTICAL_SPEED;
    order.name = "Pelmar";
    order.scenarioText = scenario;
    order.scale = 2;
    order.settings = {"65=512"};
    return order;
}

TEST(GifMaking, WritesTheGifTheCommandLineWritesAndCountsItsFramesToTheLast) {
    GifMaking making;
    ASSERT_TRUE(making.start(pelmarOrder(shortFlight)));
    const GifProgress progress = waitForTheEnd(making);
    ASSERT_EQ(progress.stage, GifProgress::Stage::ready) << progress.error;
    EXPECT_EQ(progress.total, 11);
    EXPECT_EQ(progress.done, 11);
    EXPECT_EQ(progress.name, "Pelmar");

    const std::string folder = testing::TempDir() + "gif-making-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    { std::ofstream(folder + "/flight.scenario") << shortFlight; }
    const ProgramRun own =
        runGaugeview({MODULE_VERTICAL_SPEED, "--scenario", folder + "/flight.scenario", "--scale", "2",
                      "--set", "65=512", "--no-progress", "-o", folder + "/own.gif"});
    ASSERT_EQ(own.status, 0) << own.output;
    const auto made = making.gif();
    ASSERT_TRUE(made.has_value());
    // Compared inside EXPECT_TRUE, so a mismatch prints the message and not two GIFs' bytes.
    EXPECT_TRUE(*made == fileText(folder + "/own.gif")) << "the bench's GIF is not the command line's";
    std::filesystem::remove_all(folder);
}

TEST(GifMaking, AScenarioGaugeviewRefusesIsAFailureWithItsMessageAndNoGif) {
    GifMaking making;
    // The order is accepted all the same: the refusal shows only later, in the progress.
    ASSERT_TRUE(making.start(pelmarOrder("0 vertical_speed=0\n1 gauge=Nowhere vertical_speed=10\n")));
    const GifProgress progress = waitForTheEnd(making);
    EXPECT_EQ(progress.stage, GifProgress::Stage::failed);
    EXPECT_NE(progress.error.find("Nowhere"), std::string::npos) << progress.error;
    EXPECT_FALSE(making.gif().has_value());
}

TEST(GifMaking, OneAtATimeAndTheNextAfterIt) {
    GifMaking making;
    // 20 s at 50 frames a second is about 1,000 frames, long enough that this GIF is still being
    // made when the next order comes.
    ASSERT_TRUE(making.start(pelmarOrder("fps 50\nend 20\n0 vertical_speed=0\n20 vertical_speed=3000\n")));
    EXPECT_FALSE(making.start(pelmarOrder(shortFlight)));
    EXPECT_EQ(waitForTheEnd(making).stage, GifProgress::Stage::ready);
    ASSERT_TRUE(making.start(pelmarOrder(shortFlight)));
    const GifProgress next = waitForTheEnd(making);
    EXPECT_EQ(next.stage, GifProgress::Stage::ready);
    // The refused order took no number: the long flight was 1, this one is 2.
    EXPECT_EQ(next.order, 2u);
    EXPECT_EQ(next.total, 11);
}

TEST(GifMaking, EndingTheBenchEndsTheGifBeingMadeAndLeavesNothingBehind) {
    // The process id tells this run's scenario from those other runs may have in the same
    // temporary directory.
    const std::string mark = "# an hour's GIF of test " + std::to_string(getpid()) + "\n";
    {
        // The inner block destroys making before the directory is searched. An hour at 50 frames a
        // second is about 180,000 frames, so the GIF cannot be finished by then.
        GifMaking making;
        ASSERT_TRUE(making.start(pelmarOrder(mark + "fps 50\nend 1:00:00\n0 vertical_speed=0\n")));
        EXPECT_EQ(making.progress().stage, GifProgress::Stage::making);
    }
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
        if (entry.path().filename().string().rfind("gaugeview-gif-", 0) != 0) continue;
        // A folder without a scenario file reads as empty and so passes.
        EXPECT_EQ(fileText((entry.path() / "flight.scenario").string()).find(mark), std::string::npos)
            << entry.path() << " is left behind";
    }
}

}  // namespace
