// The gaugeview program itself: pictures, the tree dump, scenarios with key
// frames, and its error messages and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "elf_damage.h"
#include "image_reading.h"
#include "loader_damage.h"
#include "module_copies.h"
#include "pointer_damage.h"
#include "program_run.h"

namespace {

// Adds the option to its own copy of the list. Tests here check that the output begins with
// "gaugeview: ", so nothing else may come before the message.
ProgramRun gaugeview(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--no-progress");
    return runGaugeview(arguments);
}

// Safe to call repeatedly: an existing folder is no error, and the process id gives each test
// process a folder of its own.
std::filesystem::path scratch() {
    const auto folder =
        std::filesystem::temp_directory_path() / ("gaugeview_program_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(Gaugeview, DrawsOnePictureAtTheScaleAsked) {
    // Both runs name the same output file; only the second is expected to write it.
    const std::string out = (scratch() / "tip.png").string();
    const ProgramRun run =
        gaugeview({MODULE_FIXTURE, "--set", "65=90", "--set", "selector=0", "-o", out, "--scale", "3"});
    // "selector" is no name: the error comes before anything is drawn
    EXPECT_EQ(run.status, 2) << run.output;
    // The same command without the bad setting, which shows that 65=90, the scale and the output
    // path were not what the first run objected to.
    const ProgramRun good = gaugeview({MODULE_FIXTURE, "--set", "65=90", "-o", out, "--scale", "3"});
    ASSERT_EQ(good.status, 0) << good.output;
    // At scale 3 a gauge of 40 by 30 pixels becomes 120 by 90, and each gauge pixel a block of 3
    // by 3. Gauge pixel (28,15) covers columns 84 to 86 and rows 45 to 47, so the point read
    // below, (85,46), is the middle of its block and clear of the edges.
    const reading::RgbImage image = reading::readPng(out);
    ASSERT_EQ(image.width, 120);
    ASSERT_EQ(image.height, 90);
    // The fixture's pointer at 90 degrees: its white tip on gauge pixel (28,15).
    EXPECT_EQ(image.at(28 * 3 + 1, 15 * 3 + 1), (host::Colour{255, 255, 255}));
}

TEST(Gaugeview, DumpsTheTreeInTreeOrder) {
    // Variable 66 does double duty here: at 2 it picks the icon's picture, 300 + 3 * 2 = 306, and
    // it hides the needle.
    const ProgramRun run = gaugeview({MODULE_FIXTURE, "--set", "66=2", "--set", "vor1_ident=AB", "--dump"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Fixture ("), std::string::npos) << run.output;
    // The positions are kept, not just tested for presence, because their order in the output is
    // what shows the tree order. They must be found before they are compared, since npos is the
    // largest value and would distort the result.
    const auto needle = run.output.find("needle        200");
    const auto icon = run.output.find("icon          300+3k, 3, shows 306");
    const auto sprite = run.output.find("sprite        400, window 403");
    ASSERT_NE(needle, std::string::npos) << run.output;
    ASSERT_NE(icon, std::string::npos) << run.output;
    ASSERT_NE(sprite, std::string::npos) << run.output;
    EXPECT_LT(needle, icon);
    EXPECT_LT(icon, sprite);
    // Index 2 hid the needle.
    const std::string needleLine = run.output.substr(needle, run.output.find('\n', needle) - needle);
    // Searched within the needle's own line, so the same flags on another element's row cannot
    // satisfy it.
    EXPECT_NE(needleLine.find("0x40000004  yes"), std::string::npos) << needleLine;
    EXPECT_NE(run.output.find("text \"AB0\""), std::string::npos) << run.output;
}

TEST(Gaugeview, ListsTheTokenNames) {
    const ProgramRun run = gaugeview({"--tokens"});
    EXPECT_EQ(run.status, 0);
    for (const char* name : {"vertical_speed", "gear_position", "heading", "spoilers"})
        EXPECT_NE(run.output.find(name), std::string::npos) << name;
    // The help text has to carry the token names as well as the options.
    const ProgramRun help = gaugeview({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--scenario"), std::string::npos);
    EXPECT_NE(help.output.find("vertical_speed"), std::string::npos);
}

TEST(Gaugeview, PlaysAScenarioToAGifWithKeyFrames) {
    const auto folder = scratch();
    const std::string scenario = (folder / "turn.scenario").string();
    // The stream is a temporary that is closed at the end of this statement, so the whole scenario
    // is on disk before gaugeview reads it.
    std::ofstream(scenario)
        << "fps 10\n0 65=0 key=start\n1 65=180 key=half\n1 click=35,5\n2 65=360 key=end\n";
    const std::string gif = (folder / "turn.gif").string();
    const ProgramRun run = gaugeview({MODULE_FIXTURE, "--scenario", scenario, "-o", gif});
    ASSERT_EQ(run.status, 0) << run.output;
    // Two seconds at 10 frames a second, with both ends counted: 2 * 10 + 1 = 21.
    EXPECT_NE(run.output.find("21 frames"), std::string::npos) << run.output;
    const reading::Gif animation = reading::readGif(gif);
    ASSERT_TRUE(animation);
    // A loose lower bound: the GIF may hold fewer images than the 21 frames played.
    EXPECT_GT(animation->ImageCount, 10);
    // A key frame lands beside the GIF, named after the GIF and the key: turn.gif with key=half
    // gives turn-half.png.
    const reading::RgbImage half = reading::readPng((folder / "turn-half.png").string());
    // No scale was given and the picture is 40 wide, so the coordinates below are gauge pixels as
    // they stand.
    ASSERT_EQ(half.width, 40);
    // The white tip lies 8 pixels from (20,15): at 0 degrees it is at (20,7), at 180 at (20,23),
    // and at 90 at (28,15), the pixel the first test reads.
    EXPECT_EQ(half.at(20, 23), (host::Colour{255, 255, 255}));  // turned 180: the tip points down
    EXPECT_EQ(half.at(35, 3), (host::Colour{128, 0, 255}));     // the click at 1 s lit the lamp
    const reading::RgbImage start = reading::readPng((folder / "turn-start.png").string());
    EXPECT_EQ(start.at(20, 7), (host::Colour{255, 255, 255}));
    // The click comes at 1 s, so the lamp must still be dark in the frame at 0 s; otherwise the
    // check on the half-way frame would prove nothing.
    EXPECT_NE(start.at(35, 3), (host::Colour{128, 0, 255}));
    EXPECT_TRUE(std::filesystem::exists(folder / "turn-end.png"));
}

TEST(Gaugeview, ShowsWhatAGaugeDoesWithNanAndInfinities) {
    // Mixes spellings on purpose of coverage: nan, a signed lower-case inf and an upper-case INF
    // must all be read as numbers by --set.
    const ProgramRun run = gaugeview({MODULE_FIXTURE, "--set", "65=nan", "--set", "66=-inf", "--set",
                                      "70=INF", "--set", "69=1", "--dump"});
    // Values that are no usable number are reported in the dump and do not end the run, so the
    // exit status stays 0.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("shows none"), std::string::npos) << run.output;  // the icon at -inf
    EXPECT_NE(run.output.find("returned an angle that is no number (nan)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("shift, turn or texture scale that is no usable number"), std::string::npos)
        << run.output;
}

// Damaged copies of the fixture, of every kind the host tests make: each
// ends gaugeview with the file and the damage named and exit 1.
TEST(Gaugeview, DamagedModulesEndWithTheFileNamed) {
    using module_copies::Bytes;
    // The undamaged bytes are read once and never altered; every damaged copy starts from them, so
    // each carries one kind of damage only.
    const Bytes file = module_copies::readFile(MODULE_FIXTURE);
    const elf_damage::Layout layout(file);
    // Each string in says has to turn up somewhere in the output, in any order.
    struct Copy {
        std::string label;
        Bytes bytes;
        std::vector<std::string> says;
    };
    std::vector<Copy> copies;
    // A cut copy is the first length bytes of the file, and the message expected depends on where
    // in the layout the cut falls.
    for (const std::size_t length : elf_damage::cutLengths(file, layout))
        copies.push_back({"cut-" + std::to_string(length),
                          Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)),
                          {elf_damage::cutProblem(layout, length)}});
    for (const elf_damage::FieldPatch& patch : elf_damage::fieldPatches()) {
        Bytes damaged = file;
        // apply changes the bytes in place and returns the message to expect, so it has to run
        // before the bytes are copied into the list.
        const std::string says = patch.apply(damaged, layout);
        copies.push_back({patch.label, damaged, {says}});
    }
    for (const auto& patch : pointer_damage::pointerPatches(MODULE_FIXTURE, file, true))
        copies.push_back({patch.label, pointer_damage::patched(file, patch), patch.says});
    // The checks are EXPECTs, so one copy with the wrong outcome does not keep the rest from being
    // tried; the label tells which one failed.
    for (const Copy& damaged : copies) {
        // Declared inside the loop, so each copy lasts for its own run and is gone before the next
        // is made.
        const module_copies::ScratchModule copy(MODULE_FIXTURE, damaged.label, damaged.bytes);
        const ProgramRun run = gaugeview({copy.path(), "--dump"});
        EXPECT_EQ(run.status, 1) << damaged.label << ": " << run.output;
        // rfind with position 0 can match at the very start only, so this reads as "the output
        // begins with".
        EXPECT_EQ(run.output.rfind("gaugeview: " + copy.path() + ": ", 0), 0u) << run.output;
        for (const std::string& part : damaged.says)
            EXPECT_NE(run.output.find(part), std::string::npos) << damaged.label << ": " << run.output;
    }
}

// Faulty modules, as a gauge under development may be, each run in a process
// of its own: gaugeview ends with exit 1, the file, what happened and where,
// soon after the time limit.
TEST(Gaugeview, AModuleThatCrashesOrHangsEndsInTheFileWhatAndWhere) {
    // Yields both the altered file and the library name that the alteration put in the wrong
    // place; the last case builds its expected message from that name.
    const auto damage =
        loader_damage::versionNeedOfAnotherFile(module_copies::readFile(MODULE_NAVIGATION_DISPLAY));
    // Has to outlive the loop below, because the last case runs the file at its path.
    const module_copies::ScratchModule loaderFails(MODULE_NAVIGATION_DISPLAY, "version-of-another-file",
                                                   damage.file);
    // The expected text comes in parts so that a case can leave out what varies, such as the words
    // after a signal's name.
    struct Case {
        std::string module;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {MODULE_FIXTURE_UPDATE_FAULT, {"the module crashed (SIGILL, ", "in the update routine of frame 1"}},
        {MODULE_FIXTURE_UPDATE_HANGS,
         {"the module did not return within 1 s in the update routine of frame 1"}},
        {MODULE_FIXTURE_CALLBACK_CRASHES,
         {"the module crashed (SIGSEGV, ",
          "in the update routine of frame 1, in the callback of element 3 (icon, resource 300)"}},
        // The checks see this one before the loader would trip on it.
        {loaderFails.path(), {"names library " + damage.namedFile + ", which is no DT_NEEDED of the module"}},
    };
    const std::string picture = (scratch() / "faulty.png").string();
    // Under AddressSanitizer a fault is the signal's, not the sanitizer's report.
    setenv("ASAN_OPTIONS", "handle_segv=0", 1);
    for (const Case& c : cases) {
        // A steady clock, so a change of the system time during the run cannot upset the bound
        // below.
        const auto start = std::chrono::steady_clock::now();
        const ProgramRun run = gaugeview({c.module, "--time-limit", "1", "-o", picture});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(run.status, 1) << c.module << ": " << run.output;
        EXPECT_EQ(run.output.rfind("gaugeview: " + c.module + ": ", 0), 0u) << run.output;
        for (const std::string& part : c.says)
            EXPECT_NE(run.output.find(part), std::string::npos) << run.output;
        // The limit and a second, with room for a machine busy with other tests.
        EXPECT_LT(seconds, 1.0 + 2.0) << c.module;
    }
}

// In the table below, status 2 goes with a mistake on the command line and status 1 with a file,
// scenario or output that cannot be used.
struct Failure {
    std::vector<std::string> arguments;
    int status;
    std::string says;
};

TEST(Gaugeview, SaysClearlyWhatIsWrong) {
    const auto folder = scratch();
    const std::string badScenario = (folder / "bad.scenario").string();
    std::ofstream(badScenario) << "0 altitude=1\n\n3 altitude=x\n";
    // The name ends in .so, so the content and not the extension has to give it away.
    const std::string notAModule = (folder / "text.so").string();
    std::ofstream(notAModule) << "not a module";
    const std::string dayLong = (folder / "day.scenario").string();
    std::ofstream(dayLong) << "fps 50\nend 24:00:00\n0 altitude=1\n";
    const std::string otherGauge = (folder / "other.scenario").string();
    std::ofstream(otherGauge) << "0 altitude=1 gauge=Vannick\n1 gauge=Nope altitude=2\n";
    const Failure failures[] = {
        {{"/no/such/Module.so", "-o", "x.png"}, 1, "/no/such/Module.so: no such module file"},
        {{"/dev/null", "-o", "x.png"},
         1,
         "/dev/null: not a module file: it is a character device, not a regular file"},
        {{notAModule, "-o", "x.png"}, 1, "not a loadable module"},
        {{MODULE_FIXTURE, "--scenario", badScenario, "-o", "x.gif"},
         1,
         badScenario + ":3: altitude (token 73): \"x\" is not"},
        {{MODULE_FIXTURE, "--set", "altitud=1", "-o", "x.png"}, 2, "unknown token name \"altitud\""},
        {{MODULE_FIXTURE, "--set", "altitude=low", "-o", "x.png"}, 2, "\"low\" is not a number"},
        {{MODULE_FIXTURE, "--scenario", "/dev/zero", "-o", "x.gif"},
         1,
         "/dev/zero:1: the scenario file runs past 1 MiB (1048576 bytes)"},
        // A gauge of this project is no mistake in a shared scenario; one named nowhere is.
        {{MODULE_FIXTURE, "--scenario", otherGauge, "-o", "x.gif"},
         1,
         otherGauge + ":2: gauge=Nope names no module or gauge loaded here (loaded: Fixture)"},
        {{MODULE_FIXTURE, "--scenario", dayLong, "-o", "x.gif"},
         1,
         dayLong + ":2: end 24:00:00 makes the run longer than an hour of flight"},
        {{MODULE_FIXTURE, "-o", "/no/such/folder/x.png"}, 1, "/no/such/folder/x.png: cannot be written"},
        {{MODULE_FIXTURE, "--scenario", "default", "-o", "/no/such/folder/x.gif"}, 1, "cannot be written"},
        {{MODULE_FIXTURE, "--scenario", "default", "-o", "x.bmp"}, 2, "OUT.gif"},
        {{MODULE_FIXTURE}, 2, "give -o OUT.png, --dump or both"},
        {{MODULE_FIXTURE, "--scale", "0", "--dump"}, 2, "--scale takes a whole number from 1 to 16"},
        {{MODULE_FIXTURE, "--frobnicate"}, 2, "unknown option --frobnicate"},
        {{"-o", "x.png"}, 2, "name a gauge module"},
    };
    // Each failure is checked for its exit status, its text and the program's name at the very
    // start, so nothing may be printed ahead of the message.
    for (const Failure& failure : failures) {
        const ProgramRun run = gaugeview(failure.arguments);
        EXPECT_EQ(run.status, failure.status) << failure.says << "\n" << run.output;
        EXPECT_NE(run.output.find(failure.says), std::string::npos) << run.output;
        EXPECT_EQ(run.output.rfind("gaugeview: ", 0), 0u) << run.output;
    }
}

}  // namespace
