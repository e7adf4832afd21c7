// gaugeview on what ships: each deliverable's .gau, run in our host's
// Windows build under Wine, gives the very files its .so gives; a .gau that
// crashes or hangs ends within the limit and two seconds, named, with no
// process left; without Wine, one line says what to install.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gauge_deliverables.h"
#include "processes_of.h"
#include "program_run.h"

namespace {

// The tree is laid out as modules/TARGET/NAME.gau beside a wineprefix folder, and the tests below
// build their paths from this one root.
const std::string windowsTree = GAUGE_WINDOWS_TREE;

std::string gauOf(const std::string& target, const std::string& name) {
    return windowsTree + "/modules/" + target + "/" + name + ".gau";
}

// The process id in the name keeps test processes that run at the same time apart.
// create_directories accepts a folder that is already there, so repeated calls within one process
// give the same folder.
std::filesystem::path scratch() {
    const auto folder = std::filesystem::temp_directory_path() / ("gau_program_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so a caller has to check for existence first if a missing file must not pass for an
// empty one.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class GauProgram : public testing::Test {
protected:
    // Runs once, before the first test of the suite, and the last argument replaces a value
    // inherited from the caller's environment.
    static void SetUpTestSuite() { setenv("GAUGEVIEW_WINEPREFIX", (windowsTree + "/wineprefix").c_str(), 1); }
};

// The list is taken by value, so the option put at its front does not reach the caller's vector.
ProgramRun gaugeview(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--no-progress");
    return runGaugeview(arguments);
}

// Plays each deliverable four times, a picture and a flight for each build, into sibling folders
// under the same file names, and then compares the folders file by file.
TEST_F(GauProgram, EveryDeliverableGivesTheFilesItsSoGives) {
    for (const auto& module : gauge_modules::deliverables) {
        const auto folder = scratch() / module.name;
        std::filesystem::create_directories(folder / "so");
        std::filesystem::create_directories(folder / "gau");
        const std::string gau = gauOf(module.target, module.name);
        // Both builds get the same view options, so the module file and the output folder are all
        // that differ between their command lines.
        std::vector<std::string> view = {"--scale", "2"};
        if (module.outside) view.push_back("--outside");
        for (const char* build : {"so", "gau"}) {
            // The loop variable is a char pointer; wrapping it in a string makes the comparison
            // one of text, not of addresses.
            const std::string file = std::string(build) == "so" ? module.path : gau;
            std::vector<std::string> picture = {file, "-o", (folder / build / "one.png").string()};
            picture.insert(picture.end(), view.begin(), view.end());
            const ProgramRun one = gaugeview(picture);
            // A failed ASSERT leaves the test at once, so the clean-up at its end is skipped and
            // the pictures stay in the scratch folder.
            ASSERT_EQ(one.status, 0) << module.name << "." << build << ": " << one.output;
            std::vector<std::string> flight = {file, "--scenario", "default", "-o",
                                               (folder / build / "flight.gif").string()};
            flight.insert(flight.end(), view.begin(), view.end());
            const ProgramRun played = gaugeview(flight);
            ASSERT_EQ(played.status, 0) << module.name << "." << build << ": " << played.output;
        }
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "so")) {
            ++files;
            const auto other = folder / "gau" / entry.path().filename();
            ASSERT_TRUE(std::filesystem::exists(other)) << module.name << ": no " << other;
            // Comparing inside EXPECT_TRUE keeps a failure readable: EXPECT_EQ would print the
            // bytes of both files.
            EXPECT_TRUE(bytesOf(entry.path()) == bytesOf(other))
                << module.name << ": " << entry.path().filename() << " differs between the .so and the .gau";
        }
        // one.png and flight.gif account for two files, so passing this bound of more than three
        // takes at least two key frames.
        EXPECT_GT(files, 3u) << module.name << ": the flight wrote no key frames";
    }
    std::filesystem::remove_all(scratch());
}

TEST_F(GauProgram, DumpsTheTreeAsTheSoDoes) {
    const auto& module = gauge_modules::deliverables[0];
    const ProgramRun so = gaugeview({module.path, "--dump"});
    const ProgramRun gau = gaugeview({gauOf(module.target, module.name), "--dump"});
    ASSERT_EQ(gau.status, 0) << gau.output;
    // Drops the first line, which names the file and so differs between the builds: "A\nB" becomes
    // "\nB". Output with no line break would make substr throw, which also fails the test.
    const auto rows = [](const std::string& dump) { return dump.substr(dump.find('\n')); };
    EXPECT_EQ(rows(gau.output), rows(so.output));
    EXPECT_NE(gau.output.find(gauOf(module.target, module.name)), std::string::npos) << gau.output;
}

// An entry that gives two strings keeps kind "0"; the third is written out where the fixture needs
// variable 81 set to 1.
struct Fault {
    const char* module;
    const char* says;
    const char* kind = "0";  // variable 81, which sets a process fault off
};

TEST_F(GauProgram, AFaultyGauEndsWithinTheLimitNamedAndLeavesNoProcess) {
    const Fault faults[] = {
        {"fixture_callback_crashes/FixtureCallbackCrashes",
         "the module crashed (EXCEPTION_ACCESS_VIOLATION, an access violation) in the update routine of "
         "frame 1, in "
         "the callback of element 3 (icon, resource 300)"},
        {"fixture_update_fault/FixtureUpdateFault",
         "the module crashed (EXCEPTION_ILLEGAL_INSTRUCTION, an illegal instruction) in the update routine "
         "of "
         "frame 1"},
        {"fixture_update_hangs/FixtureUpdateHangs",
         "the module did not return within 1 s in the update routine of frame 1"},
        // A helper that would wait for ever, holding the module mapped.
        {"fixture_starts_helper/FixtureStartsHelper",
         "the module crashed (EXCEPTION_ACCESS_VIOLATION, an access violation) in the update routine of "
         "frame 1",
         "1"},
        // Noise into every pipe the process holds, the channel among them.
        {"fixture_writes_its_pipes/FixtureWritesItsPipes",
         "the module's process sent a damaged answer (an answer that begins with byte 193), in answer to "
         "gaugeview's frames command, in the update routine of frame 1",
         "1"},
    };
    for (const Fault& fault : faults) {
        const std::string gau = windowsTree + "/modules/" + fault.module + ".gau";
        const auto began = std::chrono::steady_clock::now();
        // The limit of 1 s is passed to every fixture, whether it crashes or hangs, so one time
        // bound below fits them all.
        const ProgramRun run = gaugeview({gau, "--set", std::string("81=") + fault.kind, "--time-limit", "1",
                                          "-o", (scratch() / "fault.png").string()});
        // Taken straight after the run, so the look for leftover processes does not count towards
        // the time.
        const auto took = std::chrono::steady_clock::now() - began;
        EXPECT_EQ(run.status, 1) << fault.module << ": " << run.output;
        EXPECT_NE(run.output.find("gaugeview: " + gau + ": " + fault.says), std::string::npos)
            << fault.module << ": " << run.output;
        // The 1 s limit plus two seconds.
        EXPECT_LT(took, std::chrono::seconds(3)) << fault.module;
        // Looked at before killAll, which would hide a leftover. The checks are EXPECTs, so a
        // failure still goes on to the killing and to the next fixture.
        EXPECT_TRUE(processes_of::left(gau).empty()) << fault.module << ": a process was left";
        processes_of::killAll(gau);
    }
}

TEST_F(GauProgram, WithoutWineOneLineSaysWhatToInstall) {
    const char* path = std::getenv("PATH");
    // Copied into a string because the pointer from getenv may no longer hold the old value once
    // setenv has replaced it.
    const std::string kept = path != nullptr ? path : "";
    // With a folder that does not exist as the whole search path, no command can be found by name.
    setenv("PATH", "/nonexistent", 1);
    const auto& module = gauge_modules::deliverables[0];
    const ProgramRun run =
        gaugeview({gauOf(module.target, module.name), "-o", (scratch() / "x.png").string()});
    // Put back before the checks, so the tests that follow find their programs however these turn
    // out.
    setenv("PATH", kept.c_str(), 1);
    EXPECT_EQ(run.status, 1);
    // The whole output is compared, so a second line or any stray progress text would fail the
    // test.
    EXPECT_EQ(run.output,
              "gaugeview: " + gauOf(module.target, module.name) +
                  ": a .gau runs under Wine, which is not installed here: install it (Debian: apt "
                  "install wine)\n");
}

}  // namespace
