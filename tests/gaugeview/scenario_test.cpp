// Scenario files: times, settings, clicks, key frames, and the timeline
// that glides numbers and steps integers and texts.
#include "scenario.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "default_scenario.h"
#include "scenario_player.h"

namespace {

using gaugeview::parseScenario;
using gaugeview::Scenario;
using gaugeview::ScenarioError;
using gaugeview::Timeline;

// One field serves both outcomes: a negative number can stand for "refused" because "-3" is itself
// among the refused texts, so no accepted time is lost to the marker.
struct TimeCase {
    const char* text;
    double seconds;  // negative: not a time
};

class Times : public testing::TestWithParam<TimeCase> {};

TEST_P(Times, ReadSecondsAndMinutes) {
    // parseTime reports failure through an empty result, so presence is asserted before the value
    // is read; going on after a miss would dereference nothing.
    const auto seconds = gaugeview::parseTime(GetParam().text);
    if (GetParam().seconds < 0) {
        EXPECT_FALSE(seconds.has_value()) << GetParam().text;
    } else {
        ASSERT_TRUE(seconds.has_value()) << GetParam().text;
        // Parts add up in base 60: "1:02:03" is 3600 + 120 + 3 = 3723. The comparison allows the
        // few last-place units that such a sum may be off by.
        EXPECT_DOUBLE_EQ(*seconds, GetParam().seconds) << GetParam().text;
    }
}

// A fraction is taken in the last part but not in an earlier one, so 1:30.5 passes and 1.5:00 does
// not; after a colon the seconds stay below 60, and a fourth part is refused. 4.9e-324 is the
// smallest double above zero: a reader that takes a subnormal result for a range error would
// wrongly turn it away.
INSTANTIATE_TEST_SUITE_P(Forms, Times,
                         testing::Values(TimeCase{"0", 0}, TimeCase{"12.5", 12.5}, TimeCase{"1:30", 90},
                                         TimeCase{"1:30.5", 90.5}, TimeCase{"1:02:03", 3723},
                                         TimeCase{"4.9e-324", 4.9e-324}, TimeCase{"", -1}, TimeCase{"-3", -1},
                                         TimeCase{"1:60", -1}, TimeCase{"1:", -1}, TimeCase{"a", -1},
                                         TimeCase{"1:2:3:4", -1}, TimeCase{"nan", -1}, TimeCase{"1.5:00", -1},
                                         TimeCase{"inf", -1}));

struct ShownTime {
    double seconds;
    const char* text;
};

class ShownTimes : public testing::TestWithParam<ShownTime> {};

// The order matters at the edge of a minute: 59.97 rounds to 60.0 and then splits into 1:00.0,
// while splitting first would leave 0 minutes and show 0:60.0.
TEST_P(ShownTimes, RoundToTheTenthBeforeSplittingIntoMinutes) {
    EXPECT_EQ(gaugeview::formatTime(GetParam().seconds), GetParam().text) << GetParam().seconds;
}

INSTANTIATE_TEST_SUITE_P(Seconds, ShownTimes,
                         testing::Values(ShownTime{0, "0:00.0"}, ShownTime{9, "0:09.0"},
                                         ShownTime{9.04, "0:09.0"}, ShownTime{59.94, "0:59.9"},
                                         ShownTime{59.97, "1:00.0"}, ShownTime{75.5, "1:15.5"},
                                         ShownTime{119.96, "2:00.0"}, ShownTime{3599.98, "60:00.0"},
                                         ShownTime{3600, "60:00.0"}));

// The same three tokens are read by number from the store: 65 for vertical_speed, 42 for
// course_code and 47 for vor1_ident. A new setting form needs its own line in the scenario text
// and its own reads here.
TEST(Timeline, NumbersGlideIntegersAndTextsStep) {
    const Scenario scenario = parseScenario(
        "0 vertical_speed=0 course_code=1 vor1_ident=AAA\n"
        "10 vertical_speed=100 course_code=128 vor1_ident=BBB\n"
        "20 vertical_speed:=-50\n",
        "test");
    Timeline timeline(scenario, "Any", "Any");
    host::VariableStore store;
    // Each call writes into the one shared store and returns a copy of it, so what an earlier time
    // left there is still present at the next. The copy lives to the end of the expectation, long
    // enough for the text read from it.
    const auto at = [&](double time) {
        timeline.apply(time, store);
        return store;
    };
    EXPECT_EQ(at(0).asDouble(65), 0.0);
    // A quarter of the way from 0 to 100 gives 25. The integer beside it must stay at 1 at that
    // moment, where gliding towards 128 would have made it 32.75.
    EXPECT_EQ(at(2.5).asDouble(65), 25.0);
    EXPECT_EQ(at(2.5).asInteger(42), 1);
    EXPECT_STREQ(at(9.99).asText(47), "AAA");
    EXPECT_EQ(at(10).asInteger(42), 128);
    EXPECT_STREQ(at(10).asText(47), "BBB");
    // A jump holds the previous value up to its time.
    EXPECT_EQ(at(15).asDouble(65), 100.0);
    // Just before the := setting the old value still stands; a glide from 100 to -50 would be at
    // -48.5 by now.
    EXPECT_EQ(at(19.9).asDouble(65), 100.0);
    EXPECT_EQ(at(20).asDouble(65), -50.0);
    // Past the last setting its value holds for good, with no run-out and no return to a default.
    EXPECT_EQ(at(1000).asDouble(65), -50.0);
}

TEST(Timeline, LeavesATokenAloneBeforeItsFirstSetting) {
    const Scenario scenario = parseScenario("5 altitude=100\n6 altitude=200\n", "test");
    Timeline timeline(scenario, "Any", "Any");
    host::VariableStore store;
    // 42 is a marker that the scenario never sets: finding it again after apply shows that the
    // store was left untouched and not filled with a zero or with the first setting's 100.
    store.setDouble(73, 42);
    timeline.apply(4.9, store);
    EXPECT_EQ(store.asDouble(73), 42.0);
    // numberAt has no store to fall back on, so it answers with an empty result before the first
    // setting; callers must check or supply a default.
    EXPECT_FALSE(timeline.numberAt(73, 4.9).has_value());
    timeline.apply(5.5, store);
    // Halfway between 100 at 5 and 200 at 6.
    EXPECT_EQ(store.asDouble(73), 150.0);
}

// Of two settings at one time, the first ends the glide before it and the last begins the glide
// after it. Here 0 to 0 fills the first ten seconds, and the fall from 16383 starts at 10,
// reaching half at 15. Their order on the line therefore carries meaning.
TEST(Timeline, TwoSettingsAtOneTimeMakeAJump) {
    const Scenario scenario =
        parseScenario("0 spoilers=0\n10 spoilers=0 spoilers=16383\n20 spoilers=0\n", "test");
    Timeline timeline(scenario, "Any", "Any");
    EXPECT_EQ(*timeline.numberAt(325, 9.9), 0.0);
    EXPECT_EQ(*timeline.numberAt(325, 10), 16383.0);
    EXPECT_EQ(*timeline.numberAt(325, 15), 16383.0 / 2);
}

// A filter acts on the items to its right: altitude=1 stands before gauge=Pelmar and so reaches
// every gauge, while altitude=2, the click and the first key belong to Pelmar.
TEST(Timeline, GaugeFiltersKeepALineToOneModuleOrGauge) {
    const Scenario scenario = parseScenario(
        "0 altitude=1 gauge=Pelmar altitude=2 click=3,4 key=only\n"
        "1 gauge=Lissend altitude=3\n"
        "2 key=all\n",
        "test");
    // Neither name matches a filter, so the unfiltered 1 is the one setting left, and it holds at
    // time 1.
    EXPECT_EQ(*Timeline(scenario, "Ostrel", "Ostrel").numberAt(73, 1), 1.0);
    // The general 1 and the filtered 2 both apply at time 0, and the later one on the line wins.
    EXPECT_EQ(*Timeline(scenario, "pelmar", "Other").numberAt(73, 1), 2.0);   // names match in any case
    EXPECT_EQ(*Timeline(scenario, "Other", "Lissend").numberAt(73, 1), 3.0);  // by gauge name
    EXPECT_EQ(*Timeline(scenario, "Other", "Lissend").numberAt(73, 0), 1.0);
    // Clicks and keys are kept in the scenario whole, each with its filter's name as written;
    // choosing among them is left to whoever plays them. The sizes are asserted first because the
    // indexing below relies on them.
    ASSERT_EQ(scenario.clicks.size(), 1u);
    EXPECT_EQ(scenario.clicks[0].gauge, "Pelmar");
    EXPECT_EQ(scenario.clicks[0].x, 3);
    EXPECT_EQ(scenario.clicks[0].y, 4);
    ASSERT_EQ(scenario.keys.size(), 2u);
    EXPECT_EQ(scenario.keys[0].gauge, "Pelmar");
    EXPECT_EQ(scenario.keys[1].gauge, "");  // a filter ends with its line
}

// No end line is given at first, so the last item, here a key frame, sets the length.
TEST(Scenarios, FramesCoverTheLengthAtTheRate) {
    Scenario scenario = parseScenario("fps 4\n0 altitude=1\n2.5 key=late\n", "test");
    EXPECT_EQ(scenario.length(), 2.5);
    // Both ends are frames, hence one more than length times rate: 2.5 × 4 + 1 = 11.
    EXPECT_EQ(scenario.frameCount(), 11);  // 0, 0.25, ... 2.5
    // A time between frames goes to the next one: 0.1 s is 0.4 of a frame and yields 1, where
    // rounding to the nearest would yield 0.
    EXPECT_EQ(gaugeview::frameAt(scenario, 0.1), 1);
    EXPECT_EQ(gaugeview::frameAt(scenario, 2.5), 10);
    scenario = parseScenario("end 1:00\n0 altitude=1\n", "test");
    // Without an fps line the rate is 10: 60 × 10 + 1 = 601 frames.
    EXPECT_EQ(scenario.frameCount(), 601);
    // A time beyond the end is held to the last frame, index 600, and gives no index out of range.
    EXPECT_EQ(gaugeview::frameAt(scenario, 1e9), 600);
    // An hour of flight is the longest run.
    scenario = parseScenario("fps 50\nend 1:00:00\n0 altitude=1\n", "test");
    EXPECT_EQ(scenario.frameCount(), 180001);
}

// Interpolating with an infinite or NaN end would give infinity or NaN at once, so a stretch with
// such a value at either end holds its starting value until the next setting's time.
TEST(Timeline, NanAndInfinitiesStepWhereNumbersGlide) {
    const Scenario scenario = parseScenario(
        "0 altitude=0\n10 altitude=inf\n20 altitude=NaN\n30 altitude=-INF\n40 altitude=5\n50 altitude=+inf\n",
        "test");
    Timeline timeline(scenario, "Any", "Any");
    const auto at = [&](double time) { return *timeline.numberAt(73, time); };
    EXPECT_EQ(at(5), 0.0);
    EXPECT_EQ(at(10), INFINITY);
    EXPECT_EQ(at(15), INFINITY);
    EXPECT_TRUE(std::isnan(at(20)));
    EXPECT_TRUE(std::isnan(at(29.9)));
    EXPECT_EQ(at(30), -INFINITY);
    EXPECT_EQ(at(35), -INFINITY);
    // Both neighbours show here: 5 is finite, but the stretch leads to infinity, so it stays 5 up
    // to 50.
    EXPECT_EQ(at(45), 5.0);
    EXPECT_EQ(at(50), INFINITY);
}

// The blank inside the quotes does not split the item and the quotes themselves are dropped; the
// whole-line comment and the empty line add no settings.
TEST(Scenarios, QuotesKeepBlanksAndCommentsEndALine) {
    const Scenario scenario = parseScenario("0 vor1_ident=\"A B\" # a comment\n# whole line\n\n", "test");
    ASSERT_EQ(scenario.settings.size(), 1u);
    EXPECT_EQ(scenario.settings[0].value.text, "A B");
}

struct BadLine {
    const char* text;
    int line;
    const char* says;
};

class BadLines : public testing::TestWithParam<BadLine> {};

TEST_P(BadLines, AreReportedWithFileAndLine) {
    try {
        parseScenario(GetParam().text, "flight.txt");
        FAIL() << "accepted: " << GetParam().text;
    } catch (const ScenarioError& error) {
        const std::string message = error.what();
        const std::string where = "flight.txt:" + std::to_string(GetParam().line) + ": ";
        // Searching backwards from position 0 can match at the very start alone, so this is a
        // prefix test; the reason may stand anywhere after it.
        EXPECT_EQ(message.rfind(where, 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
    }
}

// Several cases sit just past a limit: 17 letters where 16 fit, scale 17 where 16 is the most, a
// tenth of a second over the hour. A key without a filter serves every gauge, so it clashes with
// an earlier label given for Pelmar alone.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, BadLines,
    testing::Values(
        BadLine{"0 altitude=1\nsoon altitude=2\n", 2, "neither a time"},
        BadLine{"0 altitude=high\n", 1, "\"high\" is not a number"},
        BadLine{"0 altitude=1e999\n", 1, "is not a number"},
        BadLine{"0 altitud=1\n", 1, "unknown token name \"altitud\""},
        BadLine{"0 course_code=1.5\n", 1, "32-bit whole number"},
        BadLine{"0 vor1_ident=ABCDEFGHIJKLMNOPQ\n", 1, "at most 16 characters"},
        BadLine{"0 click=3\n", 1, "click= needs a gauge point"},
        BadLine{"0 key=../../etc/passwd\n", 1, "key= needs a label"},
        BadLine{"0 key=\n", 1, "key= needs a label"},
        BadLine{"\n\n10 altitude=1\n5 altitude=2\n", 4, "comes before"}, BadLine{"fps 0\n", 1, "fps must be"},
        BadLine{"fps 10 12\n", 1, "takes one value"}, BadLine{"0 altitude 1\n", 1, "no NAME=VALUE item"},
        BadLine{"12\n", 1, "without anything"}, BadLine{"0 vor1_ident=\"open\n", 1, "quote is not closed"},
        BadLine{"0 99999999999=1\n", 1, "out of range"}, BadLine{"0 gauge= altitude=1\n", 1, "gauge="},
        BadLine{"0 altitude=infinity\n", 1, "is not a number"},
        BadLine{"nan altitude=1\n", 1, "neither a time"}, BadLine{"end inf\n", 1, "no time"},
        BadLine{"fps 50\n\nend 24:00:00\n", 3,
                "end 24:00:00 makes the run longer than an hour of flight, the most a scenario may last "
                "(180001 frames at 50 fps of line 1)"},
        BadLine{"0 altitude=1\n1:00:00.1 altitude=2\n", 2,
                "time 1:00:00.1 makes the run longer than an hour of flight, the most a scenario may last "
                "(36001 frames at 10 fps)"},
        BadLine{"1e300 altitude=1\n", 1, "time 1e300 makes the run longer than an hour"},
        BadLine{"0 key=a\n1 key=a\n", 2, "key=a is used already on line 1"},
        BadLine{"0 gauge=Pelmar key=a\n1 key=a\n", 2, "key=a is used already on line 1"},
        BadLine{"outside yes\n", 1, "outside takes on or off, not \"yes\""},
        BadLine{"outside\n", 1, "outside takes one value"},
        BadLine{"scale 17\n", 1, "scale takes a whole number from 1 to 16, not \"17\""},
        BadLine{"scale 2.5\n", 1, "scale takes a whole number"},
        BadLine{"soon altitude=2\n", 1,
                "\"soon\" is neither a time (seconds or m:ss) nor fps, end, outside or scale"},
        BadLine{"end 1 2\n", 1, "end takes one value"}, BadLine{"scale\n", 1, "scale takes one value"},
        // gauge=, click= and key= do not jump: with := they name a token.
        BadLine{"0 click:=1,2\n", 1, "unknown token name \"click\""},
        BadLine{"0 gauge:=Pelmar\n", 1, "unknown token name \"gauge\""}));

// The view and the scale a scenario names, where it names them.
TEST(Scenarios, NameTheViewAndTheScaleTheyAreSeenIn) {
    Scenario named = parseScenario("outside on\nscale 4\n0 altitude=1\n", "test");
    EXPECT_EQ(named.outside, true);
    EXPECT_EQ(named.scale, 4);
    EXPECT_EQ(parseScenario("outside off\n0 altitude=1\n", "test").outside, false);
    // Silence must differ from a choice: both fields test false when neither line is present, and
    // scale can do so because the smallest a scenario may name is 1.
    const Scenario silent = parseScenario("0 altitude=1\n", "test");
    EXPECT_FALSE(silent.outside);
    EXPECT_FALSE(silent.scale);
}

// One label for two gauges names two pictures: OUT-LABEL.png of each.
TEST(Scenarios, AKeyLabelMayServeTwoGauges) {
    const auto scenario = parseScenario("0 gauge=Pelmar key=a\n1 gauge=Ostrel key=a\n", "two.txt");
    EXPECT_EQ(scenario.keys.size(), 2u);
}

// A NUL byte would end any message that quotes it: the line is refused with
// the byte named, in a number as in a text (which the gauge would see cut).
TEST(Scenarios, ANulByteIsNamedWithItsColumn) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL, which a plain literal turned into a string would
    // lose. The first text is split before the 2 because \0 followed by 2 would read as one octal
    // escape. Columns count from 1: "0 altitude=1" takes 12, so the NUL is at 13.
    const std::tuple<std::string, const char*> cases[] = {
        {"0 heading=3\n0 altitude=1\0"s
         "2\n",
         "flight.txt:2: a NUL byte at column 13"},
        {"0 vor1_ident=\"A\0B\"\n"s, "flight.txt:1: a NUL byte at column 16"},
    };
    for (const auto& [text, says] : cases) {
        try {
            parseScenario(text, "flight.txt");
            ADD_FAILURE() << "accepted a line with a NUL byte: " << says;
        } catch (const ScenarioError& error) {
            // The whole message is compared, so a raw NUL copied into it would cut what() short
            // and fail here.
            EXPECT_STREQ(error.what(), (std::string(says) + ", which a scenario line cannot hold").c_str());
        }
    }
    // A comment is no part of the scenario.
    EXPECT_EQ(parseScenario("0 heading=3 # a\0b\n"s, "flight.txt").settings.size(), 1u);
}

TEST(Scenarios, AMissingFileIsNamed) {
    try {
        gaugeview::readScenarioFile("/no/such/flight.scenario");
        FAIL();
    } catch (const ScenarioError& error) {
        EXPECT_NE(std::string(error.what()).find("/no/such/flight.scenario"), std::string::npos);
    }
}

// Binary mode keeps the byte count exact, which the size limit test depends on, and the process id
// keeps parallel runs apart. The stream is a temporary, so the file is flushed and closed before
// its path is returned. Removing it is the caller's part.
std::string scratchFile(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// An empty result means the file was accepted. Exceptions other than ScenarioError pass through
// and fail the calling test.
std::string readError(const std::string& path) {
    try {
        gaugeview::readScenarioFile(path);
    } catch (const ScenarioError& error) {
        return error.what();
    }
    return "";
}

TEST(Scenarios, FilesHoldAtMostOneMebibyte) {
    const std::string line = "# " + std::string(1021, 'x') + "\n";  // 1 KiB a line
    std::string text;
    for (int i = 0; i < 1024; ++i) text += line;
    const std::string full = scratchFile("full.scenario", text);
    EXPECT_EQ(readError(full), "");
    const std::string over = scratchFile("over.scenario", text + "0 altitude=1\n");
    EXPECT_EQ(
        readError(over),
        over +
            ":1025: the scenario file runs past 1 MiB (1048576 bytes) on this line, the most a scenario "
            "may have");
    std::remove(full.c_str());
    std::remove(over.c_str());
    // A device that never ends stops at the limit.
    EXPECT_EQ(readError("/dev/zero").rfind("/dev/zero:1: the scenario file runs past 1 MiB", 0), 0u);
}

TEST(Scenarios, ArriveThroughAPipe) {
    const auto fifo = std::filesystem::temp_directory_path() / ("pipe_" + std::to_string(getpid()));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO waits for its other end, so writer and reader need separate threads; writing
    // first in this one would block for ever. A pipe has no size to ask for either, so the reader
    // must go on until the writer closes.
    std::thread writer([&] { std::ofstream(fifo) << "fps 4\n0 altitude=1\n2 altitude=3\n"; });
    const Scenario scenario = gaugeview::readScenarioFile(fifo.string());
    writer.join();
    std::filesystem::remove(fifo);
    // 2 s at 4 frames a second, plus the frame at 0.
    EXPECT_EQ(scenario.frameCount(), 9);
    EXPECT_EQ(scenario.settings.size(), 2u);
}

TEST(Scenarios, TheBuiltInFlightParsesAndVisitsEveryPhase) {
    const Scenario flight = parseScenario(gaugeview::defaultScenarioText(), "default");
    std::set<std::string> labels;
    for (const auto& key : flight.keys) labels.insert(key.label);
    for (const char* phase :
         {"gate", "taxi", "rotate", "climb", "cruise", "descent", "approach", "landing", "arrival"})
        EXPECT_TRUE(labels.count(phase)) << phase;
    // Pelmar's four readouts need rates beyond 3,100 and 6,000 ft/min both ways.
    Timeline pelmar(flight, "Pelmar", "Lissend");
    // The rate is sampled at the scenario's own frames, so a peak between two frames would not
    // count. Frames before token 65 is first set count as 0. After the factor, passing 9900 takes
    // a value above about 12,875, and passing -6000 one below about -7,803.
    double highest = 0, lowest = 0;
    for (int frame = 0; frame < flight.frameCount(); ++frame) {
        const double rate = pelmar.numberAt(65, flight.frameTime(frame)).value_or(0) * 0.7689468503937007;
        highest = std::max(highest, rate);
        lowest = std::min(lowest, rate);
    }
    EXPECT_GT(highest, 9900);
    EXPECT_LT(lowest, -6000);
}

}  // namespace
