// The live bench without its server: values run the frames a gauge needs,
// clicks reach the mouse areas, a scenario seeks both ways, and a failed
// module stops alone.
#include "bench.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "bench_controls.h"
#include "bench_json.h"
#include "canvas_equality.h"
#include "drawn_panel.h"
#include "escaped_text.h"
#include "fixture.h"
#include "host/description/describe_panel.h"
#include "host/drawing/renderer.h"
#include "image_reading.h"
#include "kept_folder.h"
#include "memory_in_use.h"
#include "module_copies.h"
#include "picture_difference.h"
#include "program_run.h"

namespace {

using gaugeview::Bench;
using gaugeview::BenchError;
using gaugeview::BenchSetup;
using gaugeview::targetOf;

gaugeview::BenchValue number(std::int32_t token, const std::string& text) {
    return gaugeview::parseBenchValue(targetOf(token), text);
}

// Each module runs in a process of its own, gaugeview --module-process.
BenchSetup setupFor(std::vector<std::string> modules, std::vector<gaugeview::TokenValue> settings = {}) {
    return BenchSetup{.modules = std::move(modules), .settings = std::move(settings), .process = {GAUGEVIEW}};
}

// What an element's callback returned, as the module's process told it.
double resultOf(const gaugeview::IsolatedModule& module, std::size_t element) {
    return std::strtod(module.elements().at(element).at("results").at(0).get<std::string>().c_str(), nullptr);
}

bool lampLit(const gaugeview::IsolatedModule& module) {
    return !module.elements().at(fixture::modeLamp).at("shows").is_null();
}

TEST(Bench, AValueRunsTheFramesOfTheModulesThatReadIt) {
    // What our host draws for the value on its own, before the bench takes the module.
    host::Canvas expected = [] {
        drawn::DrawnPanel reference(MODULE_FIXTURE);
        reference.panel.variables().setDouble(65, 90);
        return reference.frames(3).copy();
    }();

    Bench bench(setupFor({MODULE_FIXTURE}));
    auto& module = bench.module(0);
    ASSERT_TRUE(module.running()) << module.error();
    const int first = module.serial();
    bench.set(number(65, "90"));
    EXPECT_TRUE(canvas_equality::sameCanvas(*module.picture(), expected));
    EXPECT_EQ(module.serial(), first + 1);

    // The echo needle reads a registered variable one update late: the bench runs enough frames.
    bench.set(number(86, "33"));
    EXPECT_EQ(resultOf(module, fixture::echo), 33.0);

    // A token the fixture does not read draws nothing new.
    const int before = module.serial();
    bench.set(number(73, "1000"));
    EXPECT_EQ(module.serial(), before);
    EXPECT_EQ(module.values()->asDouble(73), 1000.0);

    // Not a number reaches the gauge as it is.
    bench.set(number(65, "nan"));
    EXPECT_TRUE(std::isnan(resultOf(module, fixture::pointer)));
}

// The module's process sends only the element rows and the band of picture
// rows that changed since its last answer: after each change the bench
// holds what the host draws for the values from scratch.
TEST(Bench, ChangesSentInPartsAddUpToTheHostsPictureAndRows) {
    Bench bench(setupFor({MODULE_NAVIGATION_DISPLAY}));
    auto& module = bench.module(0);
    ASSERT_TRUE(module.running()) << module.error();
    const std::pair<const char*, const char*> steps[] = {
        {"81", "10"}, {"81", "10.5"}, {"81", "200"}, {"343", "150"}, {"81", "359"}, {"343", "0"},
    };
    std::vector<std::pair<std::int32_t, double>> given;
    for (const bool outside : {false, true}) {
        bench.setOutside(outside);
        for (const auto& [token, value] : steps) {
            bench.set(number(std::stoi(token), value));
            given.emplace_back(std::stoi(token), std::stod(value));
            drawn::DrawnPanel reference(MODULE_NAVIGATION_DISPLAY, host::RenderOptions{.outside = outside});
            for (const auto& [t, v] : given) reference.panel.variables().setDouble(t, v);
            const host::Canvas& expected = reference.frames(gaugeview::settleFrames);
            EXPECT_TRUE(canvas_equality::sameCanvas(*module.picture(), expected))
                << token << "=" << value << " outside " << outside;
            // A text's result is its address read as a double: each process has its own.
            const auto comparable = [](nlohmann::json rows) {
                for (auto& row : rows)
                    if (row.at("kind") == "string") row.erase("results");
                return rows;
            };
            const auto rows = comparable(module.elements());
            const auto expectedRows = comparable(gaugeview::elementsOf(
                host::describeFrame(reference.panel), host::describePictures(reference.panel),
                gaugeview::resultsOf(reference.panel), gaugeview::describeTree(reference.panel)));
            ASSERT_EQ(rows.size(), expectedRows.size());
            for (std::size_t i = 0; i < rows.size(); ++i)
                EXPECT_EQ(rows[i], expectedRows[i])
                    << "row " << i << " after " << token << "=" << value << " outside " << outside;
        }
    }
}

TEST(Bench, AClickReachesTheMouseAreaAReloadKeepsItAndARestartForgetsIt) {
    Bench bench(setupFor({MODULE_FIXTURE}, {gaugeview::parseSetting("65=45")}));
    auto& module = bench.module(0);
    EXPECT_FALSE(bench.click(0, 0, 0));
    EXPECT_FALSE(lampLit(module));
    EXPECT_TRUE(bench.click(0, 35, 5));
    EXPECT_TRUE(lampLit(module));

    // A reload (the file rebuilt) plays the clicks since the load again.
    bench.reload(0);
    ASSERT_TRUE(module.running()) << module.error();
    EXPECT_TRUE(lampLit(module));
    EXPECT_EQ(module.reloads(), 1);
    EXPECT_EQ(module.reloadClicks(), 1);
    bench.reload(0);
    EXPECT_TRUE(lampLit(module));
    EXPECT_EQ(module.reloadClicks(), 1);

    // The module is opened again: its own state is the load's, the values set stay.
    bench.set(number(66, "1"));
    bench.restart(0);
    ASSERT_TRUE(module.running()) << module.error();
    EXPECT_FALSE(lampLit(module));
    EXPECT_EQ(resultOf(module, fixture::pointer), 45.0);
    EXPECT_EQ(resultOf(module, fixture::selector), 1.0);
    bench.reload(0);
    EXPECT_FALSE(lampLit(module));
    EXPECT_EQ(module.reloadClicks(), 0);
    EXPECT_THROW(bench.module(1), BenchError);
}

// A reload plays the module's clicks again in one command whose answer
// grows by a bit a click, and ends where a fresh bench opening the same
// clicks does.
TEST(Bench, AReloadPlaysTwentyThousandClicksInOneCommand) {
    const auto lineOf = [](int clicks) {
        std::string line = "0";
        for (int i = 0; i < clicks; ++i) line += " click=35,5";  // the lamp, on and off
        return line + "\n0.3 key=bench\n";
    };
    Bench bench(setupFor({MODULE_FIXTURE}));
    auto& module = bench.module(0);
    struct Cost {
        std::uint64_t commands, bytes;
    };
    const auto reloaded = [&](int clicks) {
        bench.applyLine(lineOf(clicks), "clicks");
        const Cost before{module.commandsToProcess(), module.bytesFromProcess()};
        bench.reload(0);
        EXPECT_TRUE(module.running()) << module.error();
        EXPECT_EQ(module.reloadClicks(), clicks);
        EXPECT_TRUE(lampLit(module));
        return Cost{module.commandsToProcess() - before.commands, module.bytesFromProcess() - before.bytes};
    };
    const Cost one = reloaded(1);
    constexpr int many = 20001;
    const Cost all = reloaded(many);
    EXPECT_EQ(all.commands, one.commands);
    EXPECT_LT(all.bytes - one.bytes, many / 8 + 64);

    Bench fresh(setupFor({MODULE_FIXTURE}));
    fresh.applyLine(lineOf(many), "clicks");
    EXPECT_TRUE(canvas_equality::sameCanvas(*module.picture(), *fresh.module(0).picture()));
    EXPECT_EQ(bench.scenarioLine(), fresh.scenarioLine());
}

TEST(Bench, SeekingBackPlaysTheScenarioAgainFromItsStart) {
    const auto scenario = [] {
        return gaugeview::parseScenario("fps 10\n0 65=0\n1 click=35,5\n2 65=180\n", "turn");
    };
    host::Canvas straight = [&] {
        Bench bench(setupFor({MODULE_FIXTURE}));
        bench.load(scenario());
        bench.seek(5);
        return bench.module(0).picture()->copy();
    }();

    Bench bench(setupFor({MODULE_FIXTURE}));
    bench.load(scenario());
    EXPECT_EQ(bench.frame(), 0);
    bench.seek(15);
    EXPECT_TRUE(lampLit(bench.module(0)));  // the click at one second
    EXPECT_EQ(resultOf(bench.module(0), fixture::pointer), 135.0);
    bench.seek(5);
    EXPECT_EQ(bench.frame(), 5);
    EXPECT_FALSE(lampLit(bench.module(0)));
    EXPECT_TRUE(canvas_equality::sameCanvas(*bench.module(0).picture(), straight));

    bench.seek(100000);  // past the end: the last frame
    EXPECT_EQ(bench.frame(), 20);
    EXPECT_EQ(resultOf(bench.module(0), fixture::pointer), 180.0);

    bench.close();
    EXPECT_FALSE(bench.scenario());
    EXPECT_THROW(bench.seek(1), BenchError);
    // Closed, the scenario's values and clicks are the module's own: a
    // reload brings both back.
    bench.reload(0);
    EXPECT_TRUE(lampLit(bench.module(0)));
    EXPECT_EQ(resultOf(bench.module(0), fixture::pointer), 180.0);
}

// "Set here" is what a control set and the scenario has not written since;
// Reset all takes back what either wrote.
TEST(Bench, ResetAllTakesBackWhatTheControlsAndTheScenarioWrote) {
    const host::Canvas fresh = [&] {
        Bench bench(setupFor({MODULE_FIXTURE}));
        return bench.module(0).picture()->copy();
    }();
    Bench bench(setupFor({MODULE_FIXTURE}));
    bench.set(number(65, "30"));
    bench.set(number(66, "1"));
    bench.load(gaugeview::parseScenario("fps 10\n0 65=10\n1 65=20 67=5\n", "turn"));
    EXPECT_FALSE(bench.given(65));  // written at the first frame
    EXPECT_TRUE(bench.given(66));
    EXPECT_FALSE(bench.given(67));  // not yet written, and never set here
    bench.set(number(65, "40"));
    EXPECT_TRUE(bench.given(65));
    bench.seek(10);
    EXPECT_FALSE(bench.given(65));
    EXPECT_EQ(resultOf(bench.module(0), fixture::pointer), 20.0);
    bench.close();
    EXPECT_EQ(resultOf(bench.module(0), fixture::pointer), 20.0);  // the scenario's values stay
    bench.restart(0);  // and come back with a restart, still not set here
    EXPECT_EQ(resultOf(bench.module(0), fixture::pointer), 20.0);
    EXPECT_FALSE(bench.given(65));

    bench.resetAll();
    for (const std::int32_t token : {65, 66, 67}) EXPECT_FALSE(bench.given(token)) << token;
    EXPECT_EQ(resultOf(bench.module(0), fixture::pointer), 0.0);
    EXPECT_EQ(resultOf(bench.module(0), fixture::selector), 0.0);
    EXPECT_TRUE(canvas_equality::sameCanvas(*bench.module(0).picture(), fresh));
}

// A build that does not load, or fails before it draws, leaves the card as
// the last good build made it: its picture, controls and values; the
// module's clicks are kept for the next good build, which plays them.
TEST(Bench, ABuildThatFailsKeepsTheLastGoodCardAndTheClicksUntilTheNextGoodOne) {
    const module_copies::Bytes good = module_copies::readFile(MODULE_FIXTURE);
    module_copies::ScratchModule file(MODULE_FIXTURE, "last-good", good);
    const auto rebuild = [&](const module_copies::Bytes& bytes) {
        std::ofstream(file.path(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    Bench bench(setupFor({file.path()}));
    bench.set(number(65, "30"));
    ASSERT_TRUE(bench.click(0, 35, 5));
    ASSERT_TRUE(lampLit(bench.module(0)));
    const host::Canvas shown = bench.module(0).picture()->copy();
    const std::size_t controls = bench.controls().size();
    const std::string line = bench.scenarioLine();

    const module_copies::Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    for (const module_copies::Bytes& failing :
         {truncated, module_copies::readFile(MODULE_FIXTURE_UPDATE_FAULT)}) {
        rebuild(failing);
        bench.reload(0);
        const auto& module = bench.module(0);
        EXPECT_FALSE(module.running());
        EXPECT_FALSE(module.error().empty());
        EXPECT_TRUE(module.showsLastGood());
        ASSERT_NE(module.picture(), nullptr);
        EXPECT_TRUE(canvas_equality::sameCanvas(*module.picture(), shown));
        EXPECT_EQ(bench.controls().size(), controls);
        EXPECT_EQ(bench.scenarioLine(), line);
    }
    rebuild(good);
    bench.reload(0);
    EXPECT_TRUE(bench.module(0).running()) << bench.module(0).error();
    EXPECT_FALSE(bench.module(0).showsLastGood());
    EXPECT_TRUE(lampLit(bench.module(0)));
    EXPECT_EQ(bench.module(0).reloadClicks(), 1);
    EXPECT_TRUE(canvas_equality::sameCanvas(*bench.module(0).picture(), shown));
    EXPECT_EQ(bench.scenarioLine(), line);
}

// A line the bench refuses (a gauge not loaded, too long to play, a value
// it cannot read) leaves every value, click and picture as it was.
TEST(Bench, ARefusedLineChangesNothing) {
    Bench bench(setupFor({MODULE_FIXTURE}));
    bench.set(number(65, "30"));
    ASSERT_TRUE(bench.click(0, 35, 5));
    const host::Canvas shown = bench.module(0).picture()->copy();
    const std::string line = bench.scenarioLine();
    const std::pair<const char*, const char*> refused[] = {
        {"0 gauge=Nothing 65=10\n", "names no module or gauge loaded"},
        {"fps 50\nend 1:00:00\n0 65=10\n", "the bench plays at most"},
        {"0 65=10\n1 65=fast\n", "is not a number"},
    };
    for (const auto& [text, says] : refused) {
        try {
            bench.applyLine(text, "the line");
            ADD_FAILURE() << "taken: " << text;
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(says), std::string::npos) << error.what();
        }
        EXPECT_TRUE(bench.given(65)) << text;
        EXPECT_EQ(bench.scenarioLine(), line) << text;
        EXPECT_TRUE(canvas_equality::sameCanvas(*bench.module(0).picture(), shown)) << text;
    }
    bench.restart(0);
    EXPECT_EQ(resultOf(bench.module(0), fixture::pointer), 30.0);
}

// A state kept as A: compared with now, its pixels that differ counted, and
// brought back in one step, the module's own state (a click) included.
TEST(Bench, AKeptStateComparesWithNowAndComesBack) {
    Bench bench(setupFor({MODULE_NAVIGATION_DISPLAY}));
    bench.set(number(81, "45"));
    ASSERT_TRUE(bench.click(0, 207, -84));  // the mode knob: rose
    const gaugeview::KeptState& a = bench.keep("A");
    ASSERT_TRUE(a.pictures.at(0));
    const host::Canvas kept = a.pictures.at(0)->copy();
    EXPECT_EQ(gaugeview::differenceOf(kept, *bench.module(0).picture()).count, 0);

    bench.set(number(81, "90"));
    ASSERT_TRUE(bench.click(0, 207, -84));  // back to arc
    const auto difference = gaugeview::differenceOf(kept, *bench.module(0).picture());
    EXPECT_GT(difference.count, 0);
    long long marked = 0;
    for (int y = 0; y < difference.picture.height(); ++y)
        marked += std::count(difference.picture.row(y),
                             difference.picture.row(y) + difference.picture.width(), 0xFF00FFu);
    EXPECT_EQ(marked, difference.count);

    bench.restore("A");
    EXPECT_FALSE(bench.scenario());
    EXPECT_TRUE(canvas_equality::sameCanvas(*bench.module(0).picture(), kept));
    // Brought back, it is the bench's own: a reload keeps its values and click.
    bench.reload(0);
    EXPECT_TRUE(canvas_equality::sameCanvas(*bench.module(0).picture(), kept));

    EXPECT_THROW(bench.restore("B"), BenchError);
    EXPECT_THROW(bench.keep(""), BenchError);
    EXPECT_THROW(bench.keep(std::string(gaugeview::longestStateName + 1, 'x')), BenchError);
    bench.keep("A");
    EXPECT_EQ(bench.kept().size(), 1u);
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder of the test's own, gone at its end.
struct ScratchFolder {
    explicit ScratchFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// Kept states are lines in a folder, their pictures beside them: a bench
// started again on the folder has them, to compare with and to bring back,
// and gaugeview plays each line to its picture. A name is the user's: it
// names a file of the folder and nothing else.
TEST(Bench, KeptStatesAreLinesInAFolderThatOutliveTheBench) {
    ScratchFolder folder("kept_states");
    BenchSetup setup = setupFor({MODULE_NAVIGATION_DISPLAY});
    setup.keepFolder = (folder.path / "kept").string();
    const std::string odd = "../A b.c";
    host::Canvas kept(1, 1);
    std::string line;
    {
        Bench bench(setup);
        bench.setOutside(true);
        bench.set(number(81, "45"));
        ASSERT_TRUE(bench.click(0, 207, -84));  // the mode knob: rose
        bench.keep(odd);
        kept = bench.module(0).picture()->copy();
        line = bench.scenarioLine();
        bench.setOutside(false);
        bench.keep("B");
    }
    const std::string stem = "%2E%2E%2FA b%2Ec";
    EXPECT_EQ(filesIn(folder.path), std::vector<std::string>{"kept"});
    EXPECT_EQ(filesIn(folder.path / "kept"),
              (std::vector<std::string>{stem + ".0.Vannick%2Eso.png", stem + ".scenario",
                                        "B.0.Vannick%2Eso.png", "B.scenario"}));

    Bench again(setup);
    ASSERT_EQ(again.kept().size(), 2u);
    EXPECT_EQ(again.kept().at(0).name, odd);
    EXPECT_EQ(again.kept().at(0).line, line);
    EXPECT_EQ(again.kept().at(1).name, "B");
    ASSERT_TRUE(again.kept().at(0).pictures.at(0));
    EXPECT_EQ(gaugeview::differenceOf(*again.kept().at(0).pictures.at(0), kept).count, 0);
    EXPECT_LT(again.kept().at(0).pictures.at(0)->originY(), 0);  // the knobs above the screen
    again.restore(odd);
    EXPECT_TRUE(again.outside());
    EXPECT_EQ(gaugeview::differenceOf(kept, *again.module(0).picture()).count, 0);

    // The line as gaugeview plays it, in the view and at the scale it names.
    const std::string png = (folder.path / "played.png").string();
    const ProgramRun run =
        runGaugeview({MODULE_NAVIGATION_DISPLAY, "--no-progress", "--scenario",
                      (folder.path / "kept" / (stem + ".scenario")).string(), "--scale", "1", "-o", png});
    ASSERT_EQ(run.status, 0) << run.output;
    const reading::RgbImage played = reading::readPng(png);
    ASSERT_EQ(played.width, kept.width());
    ASSERT_EQ(played.height, kept.height());
    int differing = 0;
    for (int y = 0; y < kept.height(); ++y)
        for (int x = 0; x < kept.width(); ++x)
            differing += !(played.at(x, y) == host::unpackColour(kept.row(y)[x]));
    EXPECT_EQ(differing, 0);

    // Past the most kept, the oldest goes, its files with it.
    for (std::size_t i = 0; i < gaugeview::mostKeptStates; ++i) again.keep("state " + std::to_string(i));
    EXPECT_EQ(again.kept().front().name, "state 0");
    EXPECT_FALSE(std::filesystem::exists(folder.path / "kept" / (stem + ".scenario")));
    EXPECT_FALSE(std::filesystem::exists(folder.path / "kept" / (stem + ".0.Vannick%2Eso.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.path / "kept" / "B.scenario"));

    // A folder that cannot be made keeps the state for the bench's life, and says so.
    std::ofstream(folder.path / "a file") << "not a folder";
    BenchSetup blocked = setupFor({MODULE_FIXTURE});
    blocked.keepFolder = (folder.path / "a file" / "kept").string();
    Bench unwritable(blocked);
    try {
        unwritable.keep("A");
        ADD_FAILURE() << "kept in a folder that cannot be";
    } catch (const BenchError& error) {
        EXPECT_EQ(error.reason(), BenchError::Reason::notWritten);
        EXPECT_NE(std::string(error.what()).find("not in the folder"), std::string::npos) << error.what();
    }
    EXPECT_EQ(unwritable.kept().size(), 1u);
}

// What the folder holds besides the bench's own files is skipped with a
// warning, never believed: a damaged line, one too long, a name no state
// has, a picture that is no PNG; of many lines, only the newest are read.
TEST(Bench, AKeptFolderIsReadWithinBoundsWhateverItHolds) {
    ScratchFolder folder("kept_damaged");
    std::filesystem::create_directories(folder.path);
    const auto write = [&](const std::string& file, const std::string& text) {
        std::ofstream(folder.path / file, std::ios::binary) << text;
    };
    write("good.scenario", "0 65=30\n0.3 key=bench\n");
    write("good.0.Fixture%2Eso.png", "no picture");
    write("damaged.scenario", "0 65=fast\n");
    write("long.scenario", std::string(1100000, '#'));
    write("a.b.scenario", "0 65=1\n");
    write(".hidden.scenario", "0 65=1\n");
    std::filesystem::create_directories(folder.path / "folder.scenario");
    gaugeview::KeptFolder kept(folder.path.string(), {std::string(MODULE_FIXTURE)});
    auto found = kept.read(gaugeview::mostKeptStates);
    ASSERT_EQ(found.states.size(), 1u);
    EXPECT_EQ(found.states[0].name, "good");
    EXPECT_EQ(found.states[0].line, "0 65=30\n0.3 key=bench");
    EXPECT_FALSE(found.states[0].pictures.at(0));
    std::string warnings;
    for (const std::string& warning : found.warnings) warnings += warning + "\n";
    for (const char* says :
         {"damaged.scenario:1: vertical_speed", "long.scenario: 1100000 bytes",
          "a.b.scenario: no kept state's", "good.0.Fixture%2Eso.png: no PNG", "folder.scenario: not a file"})
        EXPECT_NE(warnings.find(says), std::string::npos) << says << " in\n" << warnings;
    EXPECT_EQ(warnings.find("hidden"), std::string::npos) << warnings;

    // The newest by the time each line was written.
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < 40; ++i) {
        std::string file = "n", text = "0 65=";
        file += std::to_string(i);
        file += ".scenario";
        text += std::to_string(i);
        write(file, text);
        std::filesystem::last_write_time(folder.path / file, now + std::chrono::seconds(i));
    }
    found = kept.read(gaugeview::mostKeptStates);
    ASSERT_EQ(found.states.size(), gaugeview::mostKeptStates);
    EXPECT_EQ(found.states.front().name, "n8");
    EXPECT_EQ(found.states.back().name, "n39");
}

TEST(Bench, AStatesNameMakesOneSafeFileName) {
    const std::pair<std::string, std::string> names[] = {
        {"A", "A"},
        {"at 90", "at 90"},
        {"a.b", "a%2Eb"},
        {"../x", "%2E%2E%2Fx"},
        {".", "%2E"},
        {"a\\b", "a%5Cb"},
        {"tab\t", "tab%09"},
        {"100%", "100%25"},
        {"\xC3\xA9", "%C3%A9"},
        {"x-y_z", "x-y_z"},
    };
    for (const auto& [name, stem] : names) {
        EXPECT_EQ(gaugeview::keptFileStem(name), stem) << name;
        EXPECT_EQ(gaugeview::keptStateName(stem), name) << stem;
    }
    for (const char* stem : {"", "a.b", "%zz", "%2e", "%2", "a%41"})
        EXPECT_FALSE(gaugeview::keptStateName(stem)) << stem;

    const std::tuple<const char*, const char*, std::string> folders[] = {
        {"/state", "/home/u", "/state/gaugeview/kept"},
        {nullptr, "/home/u", "/home/u/.local/state/gaugeview/kept"},
        {"relative", "/home/u", "/home/u/.local/state/gaugeview/kept"},
        {nullptr, nullptr, ""},
    };
    for (const auto& [stateHome, home, folder] : folders)
        EXPECT_EQ(gaugeview::defaultKeepFolder(stateHome, home), folder) << (stateHome ? stateHome : "none");
}

// The flight plays on the bench, by its own clock: the frame it has reached,
// to the last, where it stops; a seek pauses it.
TEST(Bench, TheFlightPlaysOnTheBenchToItsLastFrame) {
    Bench bench(setupFor({MODULE_FIXTURE}));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(bench.play(start), BenchError);
    bench.load(gaugeview::parseScenario("fps 10\n0 65=0\n2 65=180\n", "turn"));
    bench.play(start);
    EXPECT_TRUE(bench.playing());
    EXPECT_EQ(bench.nextFrameDue(), start + std::chrono::milliseconds(100));
    bench.advance(start + std::chrono::milliseconds(550));
    EXPECT_EQ(bench.frame(), 5);
    EXPECT_EQ(resultOf(bench.module(0), fixture::pointer), 45.0);
    bench.seek(2);
    EXPECT_FALSE(bench.playing());
    bench.play(start);
    bench.advance(start + std::chrono::seconds(60));
    EXPECT_EQ(bench.frame(), 20);
    EXPECT_FALSE(bench.playing());
    EXPECT_EQ(resultOf(bench.module(0), fixture::pointer), 180.0);
    bench.play(start);  // from the start again
    EXPECT_EQ(bench.frame(), 0);
    bench.close();
    EXPECT_FALSE(bench.playing());
}

TEST(Bench, RefusesAScenarioLongerThanItPlays) {
    Bench bench(setupFor({MODULE_FIXTURE}));
    try {
        bench.load(gaugeview::parseScenario("fps 50\nend 1:00:00\n0 65=1\n", "long"));
        FAIL() << "a scenario of 180,001 frames was loaded";
    } catch (const BenchError& error) {
        EXPECT_EQ(error.reason(), BenchError::Reason::tooLong);
        EXPECT_NE(std::string(error.what()).find("180001 frames"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(bench.scenario());
    EXPECT_TRUE(bench.module(0).running());
}

TEST(Bench, AFailedModuleStopsAloneAndKeepsItsError) {
    Bench bench(
        setupFor({MODULE_FIXTURE_MISSING_BITMAP, MODULE_FIXTURE, MODULE_FIXTURE, "/no/such/Module.so"}));
    EXPECT_FALSE(bench.module(0).running());
    EXPECT_NE(bench.module(0).error().find("which the module lacks"), std::string::npos)
        << bench.module(0).error();
    EXPECT_TRUE(bench.module(1).running()) << bench.module(1).error();
    // Each module in a process of its own: one file runs twice, side by side.
    EXPECT_TRUE(bench.module(2).running()) << bench.module(2).error();
    EXPECT_NE(bench.module(3).error().find("no such module file"), std::string::npos);
    EXPECT_EQ(bench.module(3).picture(), nullptr);

    bench.set(number(65, "90"));
    EXPECT_EQ(resultOf(bench.module(1), fixture::pointer), 90.0);
    EXPECT_THROW(bench.click(0, 35, 5), BenchError);
    bench.restart(0);
    EXPECT_FALSE(bench.module(0).running());
    EXPECT_NE(bench.module(0).error().find("which the module lacks"), std::string::npos);
}

TEST(Bench, ControlsNameEveryTokenTheModuleReads) {
    Bench bench(setupFor({MODULE_FIXTURE}));
    std::vector<std::int32_t> tokens;
    for (const auto& control : bench.controls()) {
        tokens.push_back(control.token);
        EXPECT_EQ(control.readers, std::vector<std::string>{"Fixture"});
        EXPECT_EQ(control.slider.has_value(), control.kind == gaugeview::ValueKind::number) << control.name;
    }
    // Element variables, registered ones at install and at initialize; not
    // the element that no list reaches (71).
    std::sort(tokens.begin(), tokens.end());
    EXPECT_EQ(tokens, (std::vector<std::int32_t>{2, 42, 47, 65, 66, 67, 68, 69, 70, 81, 86}));
    const auto controls = bench.controls();
    const auto vertical =
        std::find_if(controls.begin(), controls.end(), [](const auto& c) { return c.token == 65; });
    ASSERT_NE(vertical, controls.end());
    EXPECT_EQ(vertical->name, "vertical_speed");  // the name in the token's own unit
    EXPECT_EQ(vertical->otherNames, std::vector<std::string>{"vertical_speed_fpm"});
    const auto unnamed =
        std::find_if(controls.begin(), controls.end(), [](const auto& c) { return c.token == 66; });
    EXPECT_EQ(unnamed->name, "66");
}

TEST(Bench, TheOutsideViewRedrawsAtOnce) {
    Bench bench(setupFor({MODULE_FIXTURE}));
    auto& module = bench.module(0);
    const int before = module.serial();
    bench.setOutside(true);
    EXPECT_EQ(module.serial(), before + 1);
    const host::Bounds all = [] {
        drawn::DrawnPanel reference(MODULE_FIXTURE);
        return host::outsideBounds(reference.panel);
    }();
    EXPECT_EQ(module.picture()->originX(), all.x0);
    EXPECT_EQ(module.picture()->width(), all.x1 - all.x0);
    // The mouse area's outline, drawn only in the outside view.
    EXPECT_EQ(module.picture()->at(30, 0), host::mouseAreaColour);
    bench.setOutside(false);
    EXPECT_EQ(module.picture()->originX(), 0);
}

// Every text set on the bench reaches the module's records; none is kept
// once no record holds it, neither in the module's process nor in the
// bench's view of its values.
TEST(Bench, TextsSetAgainAndAgainKeepTheMemoryFlat) {
    Bench bench(setupFor({MODULE_FIXTURE}));
    // 16 characters, the longest the text tokens take: no text fits in a
    // std::string's own bytes.
    const auto textFor = [](int i) {
        const std::string digits = std::to_string(i);
        return std::string(16 - digits.size(), 'T').append(digits);
    };
    const auto setText = [&](int i) { bench.set(gaugeview::parseBenchValue(targetOf(47), textFor(i))); };
    for (int i = 0; i < 100; ++i) setText(i);  // the allocator's first blocks
#if !defined(__SANITIZE_ADDRESS__)
    const int process = bench.module(0).processId();
    const long long processBefore = support::residentMemoryOf(process);
#endif
    const long long before = support::memoryInUse();
    constexpr int sets = 10000;
    for (int i = 0; i < sets; ++i) setText(i);
    const long long grown = support::memoryInUse() - before;
    EXPECT_LT(grown, 256 << 10) << "after " << sets << " texts set";
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the process keeps freed blocks aside and only grows.
    const long long processGrown = support::residentMemoryOf(process) - processBefore;
    EXPECT_LT(processGrown, 256 << 10) << "after " << sets << " texts set, in the module's process";
#endif
    EXPECT_STREQ(bench.module(0).values()->asText(47), textFor(sets - 1).c_str());
}

}  // namespace

namespace {

// The inspector shows a gauge's text as the panel would: the degree sign as
// itself, a control byte or a gap of the code page as \xNN.
TEST(BenchJson, GaugeTextsShowTheCodePagesCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"005\xB0", "005\xC2\xB0"},
        {"\x80 \x99", "\xE2\x82\xAC \xE2\x84\xA2"},
        {"a\x81"
         "b",
         "a\\x81b"},
        {"\t\\", "\\x09\\x5C"},
        {"TOU", "TOU"},
    };
    for (const auto& [bytes, shown] : cases) EXPECT_EQ(gaugeview::gaugeText(bytes), shown) << bytes;
}

}  // namespace
