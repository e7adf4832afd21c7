// The bench builds a module itself: it knows a module the source tree's
// build made, watches that gauge's sources, runs its build one at a time
// with no shell between, and shows a failed build's errors with their
// files and lines on the module's card and in each module's latest event;
// a good build changes the module file and the bench reloads it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "bench.h"
#include "bench_client.h"
#include "bench_serving.h"
#include "build_diagnostics.h"
#include "build_runner.h"
#include "gauge_build_plan.h"
#include "source_watcher.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using gaugeview::BuildError;

// Owns a fresh folder under /tmp for one test and removes it, with all that is in it, when the
// test ends. If mkdtemp fails, the path stays empty and the destructor leaves the file system
// alone.
struct TempFolder {
    TempFolder() {
        // mkdtemp writes the unique name over the six X's in place, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/bench_build_XXXXXX";
        if (mkdtemp(name) != nullptr) path = name;
    }
    ~TempFolder() {
        // The overload that takes an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    fs::path path;
};

// Makes the missing folders on the way and replaces what the file held. The stream is a temporary,
// closed at the end of its statement, so the text has been handed to the system before the next
// step of a test looks for it.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file that is missing or cannot be opened reads as an empty string. The runner test relies on
// this when it polls for files a shell has yet to write.
std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Whether `until` holds within the time, asked every 20 ms.
template <typename Check>
bool within(std::chrono::milliseconds time, Check until) {
    // The check may run many times, so it must bear being repeated; it runs on the calling thread.
    for (const auto end = Clock::now() + time; Clock::now() < end;) {
        if (until()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look after the deadline, for a condition that came true during the final sleep. It
    // also means that a time of zero still asks once.
    return until();
}

// Each case is one line of build output and the error it should give, or nullopt for a line that
// gives none. A line or column the output does not name is 0, and a file it does not name is
// empty.
TEST(BuildErrors, EachErrorWithItsFileAndLine) {
    struct Case {
        std::string line;
        std::optional<BuildError> error;
    };
    // This prefix is cut from paths below it: /src/tree/gauges/x/a.cpp is reported as
    // gauges/x/a.cpp, while a path that is already relative stays as it is.
    const std::string root = "/src/tree";
    const Case cases[] = {
        {"/src/tree/gauges/x/a.cpp:12:7: error: expected ';' before '}' token",
         BuildError{"gauges/x/a.cpp", 12, 7, "expected ';' before '}' token"}},
        {"a.cpp:3:1: fatal error: b.h: No such file or directory",
         BuildError{"a.cpp", 3, 1, "b.h: No such file or directory"}},
        {"a.cpp:3: error: no column", BuildError{"a.cpp", 3, 0, "no column"}},
        {"\x1b[01m\x1b[Ka.cpp:4:2:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: \x1b[m\x1b[Kcoloured",
         BuildError{"a.cpp", 4, 2, "coloured"}},
        {"/src/tree/frame/f.cpp:9: undefined reference to `g()'",
         BuildError{"frame/f.cpp", 9, 0, "undefined reference to `g()'"}},
        {"/usr/bin/ld: f.cpp:(.text+0x5): undefined reference to `g()'",
         BuildError{"f.cpp", 0, 0, "undefined reference to `g()'"}},
        {"/usr/bin/ld: cannot find -lnothing: No such file or directory",
         BuildError{"", 0, 0, "cannot find -lnothing: No such file or directory"}},
        {"make[2]: *** No rule to make target 'x.o'.  Stop.",
         BuildError{"", 0, 0, "No rule to make target 'x.o'.  Stop."}},
        // What says no error of its own.
        {"a.cpp:3:1: warning: unused variable 'x'", std::nullopt},
        {"a.cpp:3:1: note: declared here", std::nullopt},
        {"In file included from a.cpp:1:", std::nullopt},
        {"/usr/bin/ld: /tmp/cc.o: in function `main':", std::nullopt},
        {"make[2]: *** [CMakeFiles/x.dir/build.make:76: x.o] Error 1", std::nullopt},
        {"[ 50%] Building CXX object x.o", std::nullopt},
    };
    for (const Case& test : cases) {
        const auto found = gaugeview::buildErrorOf(test.line, root);
        // This must stop the test on a mismatch: past it, a found error means an expected one too,
        // so both optionals can be dereferenced below.
        ASSERT_EQ(found.has_value(), test.error.has_value()) << test.line;
        if (!found) continue;
        EXPECT_EQ(found->file, test.error->file) << test.line;
        EXPECT_EQ(found->line, test.error->line) << test.line;
        EXPECT_EQ(found->column, test.error->column) << test.line;
        EXPECT_EQ(found->message, test.error->message) << test.line;
    }
}

TEST(BuildErrors, ReadAsTheOutputComesCountedAllKeptToABound) {
    gaugeview::BuildErrorReader reader("/src");
    // CMake puts the place on one line and the message on an indented line after a blank one, so
    // the reader has to carry the place over until the message comes.
    std::string output =
        "CMake Error at /src/gauges/CMakeLists.txt:7 (add_gauge):\n\n  add_gauge(x): MODULE is missing\n";
    for (int i = 1; i <= 150; ++i)
        output += "/src/a.cpp:" + std::to_string(i) + ":1: error: number " + std::to_string(i) + "\n";
    // No line end here: the next piece of text begins with one.
    output += "a.cpp:999:1: error: the line before the long ones";
    // Lines as long as the reader takes, of what a template error or a
    // binary file may put on one.
    output += "\n" + std::string(10000, ':') + "\n" + std::string(10000, '1') + "\n";
    // An error whose message is far longer than the usual line still counts as one error.
    output += "/src/b.cpp:5:1: error: " + std::string(10000, 'x') + "\n";
    output += "a.cpp:1000:1: error: the last line, with no line end";
    // In pieces of 7 bytes: lines cut anywhere.
    for (std::size_t at = 0; at < output.size(); at += 7)
        reader.read(output.data() + at, std::min<std::size_t>(7, output.size() - at));
    // The last line has no line end, so reading alone cannot tell that it is complete; finish()
    // says that no more will come, and the line is then counted.
    reader.finish();
    EXPECT_EQ(reader.count(), 154u);
    // The count goes on past the bound while the list stops at it. The list keeps the earliest
    // errors: CMake's is at index 0 and the one numbered 1 at index 1.
    ASSERT_EQ(reader.errors().size(), gaugeview::BuildErrorReader::kept);
    EXPECT_EQ(reader.errors()[0].file, "gauges/CMakeLists.txt");
    EXPECT_EQ(reader.errors()[0].line, 7);
    EXPECT_EQ(reader.errors()[0].message, "add_gauge(x): MODULE is missing");
    EXPECT_EQ(reader.errors()[1].line, 1);
    EXPECT_EQ(reader.errors()[1].file, "a.cpp");
}

// A build runner with one command at a time, its outcomes collected.
struct Runs {
    // The callbacks capture this object's address, so it must stay where it was made; the test
    // that needs to end it early therefore builds it in place inside an optional.
    explicit Runs(std::vector<gaugeview::BuildCommand> commands)
        : runner(
              std::move(commands), [this](std::size_t) { ++started; },
              [this](std::size_t command, const gaugeview::BuildOutcome& outcome) {
                  const std::lock_guard<std::mutex> lock(mutex);
                  outcomes.emplace_back(command, outcome);
              }) {}
    // Waits up to 20 s until `count` outcomes have come since the start, not `count` more, and
    // returns that one: wait(2) gives the second outcome, at index 1. Gives nullopt if the time
    // runs out.
    std::optional<gaugeview::BuildOutcome> wait(std::size_t count) {
        const bool came = within(std::chrono::seconds(20), [&] {
            // Held for one look at a time, so that the callback can get the mutex between looks
            // and add its outcome.
            const std::lock_guard<std::mutex> lock(mutex);
            return outcomes.size() >= count;
        });
        // Taken only after the wait is over: the check above locks the same mutex, which is not
        // recursive, so holding it around the wait would deadlock.
        const std::lock_guard<std::mutex> lock(mutex);
        if (!came) return std::nullopt;
        return outcomes[count - 1].second;
    }
    std::mutex mutex;
    std::vector<std::pair<std::size_t, gaugeview::BuildOutcome>> outcomes;
    std::atomic<int> started{0};
    // Declared last, so it is built after the mutex, the list and the counter its callbacks use,
    // and destroyed before them. A callback during the runner's shutdown still finds them alive.
    gaugeview::BuildRunner runner;
};

// Three commands, asked for by their index and each waited for before the next, so the nth outcome
// belongs to the nth command.
TEST(BuildRunner, RunsTheArgumentsAsTheyAreWithItsOutputBounded) {
    TempFolder folder;
    Runs runs(
        {{{"printf", "%s\\n", "$(touch injected); `touch injected`"}, folder.path, "printf"},
         {{"/bin/sh", "-c", "head -c 1000000 /dev/zero | tr '\\0' x; exit 3"}, folder.path, "a long log"},
         {{"no-such-build-program"}, folder.path, "none"}});
    runs.runner.request(0);
    auto outcome = runs.wait(1);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->succeeded) << outcome->failure;
    EXPECT_EQ(outcome->log, "$(touch injected); `touch injected`\n");
    // Had a shell read the argument, either form of touch would have made this file in the
    // command's folder.
    EXPECT_FALSE(fs::exists(folder.path / "injected"));

    runs.runner.request(1);
    outcome = runs.wait(2);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_EQ(outcome->failure, "exit status 3");
    // logBytes counts all the command wrote, though the log keeps just its head and its tail. The
    // 100 bytes in the next check are room for the note between them that says how much was left
    // out.
    EXPECT_EQ(outcome->logBytes, 1000000u);
    EXPECT_LE(outcome->log.size(), gaugeview::BuildRunner::logHead + gaugeview::BuildRunner::logTail + 100);
    EXPECT_NE(outcome->log.find("bytes of the log left out"), std::string::npos);

    // A program that cannot be started still yields an outcome, with the reason as its failure, so
    // a caller waiting for one is not left hanging.
    runs.runner.request(2);
    outcome = runs.wait(3);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_NE(outcome->failure.find("cannot start no-such-build-program"), std::string::npos)
        << outcome->failure;
}

// A process that was killed keeps its entry in /proc until it is reaped, which may come a little
// after its death; hence a wait and not a single look.
bool processGone(pid_t process) {
    return within(std::chrono::seconds(3), [&] { return !fs::exists("/proc/" + std::to_string(process)); });
}

// The shell starts a sleep in the background and notes both process ids. The sleep lasts 60 s, far
// beyond the 3 s processGone allows, so neither process can pass by simply finishing.
TEST(BuildRunner, ABuildThatRunsEndsWithTheRunnerAndEverythingItStarted) {
    TempFolder folder;
    std::optional<Runs> runs;
    runs.emplace(std::vector<gaugeview::BuildCommand>{
        {{"/bin/sh", "-c", "sleep 60 & echo $! > helper; echo $$ > shell; wait"},
         folder.path,
         "a long build"}});
    runs->runner.request(0);
    // Waits for the line end and not for the file: the shell creates each file before it writes
    // the number, and std::stoi throws on an empty text.
    ASSERT_TRUE(within(std::chrono::seconds(10), [&] {
        return readText(folder.path / "helper").find('\n') != std::string::npos &&
               readText(folder.path / "shell").find('\n') != std::string::npos;
    }));
    const pid_t helper = std::stoi(readText(folder.path / "helper"));
    const pid_t shell = std::stoi(readText(folder.path / "shell"));
    // Destroys the runner in the middle of its build. Killing the shell alone would leave the
    // sleep running, which is why both are looked for.
    runs.reset();
    EXPECT_TRUE(processGone(shell));
    EXPECT_TRUE(processGone(helper));
}

// What a build writes is no edit of the sources: else a build would start
// the next for ever.
TEST(SourceWatcher, AnEditOfASourceIsOneChangeAndWhatABuildWritesIsNone) {
    TempFolder folder;
    const fs::path sources = folder.path / "gauge";
    writeFile(sources / "gauge.cpp", "int a;\n");
    writeFile(sources / "out/Gauge.so", "");
    // This file marks the folder as a build tree. It is there before the watcher starts, and the
    // object file written below it later must not count as an edit.
    writeFile(sources / "tree/CMakeCache.txt", "");
    std::atomic<int> changes{0};
    // One of the watched folders does not exist, which must not keep the watcher from watching the
    // other. The counter is declared first because the callback uses it for as long as the watcher
    // lives.
    gaugeview::SourceWatcher watcher({sources.string(), (folder.path / "missing").string()},
                                     {(sources / "out").string()}, [&] { ++changes; });
    writeFile(sources / "out/Gauge.so", "built");          // the folder left out
    writeFile(sources / "tree/objects/a.cpp.o", "built");  // a build tree
    writeFile(sources / "gauge.o", "built");               // what a build makes
    writeFile(sources / ".gauge.cpp.swp", "edited");       // an editor's own
    writeFile(sources / "gauge.cpp~", "int a;\n");
    // Nothing can be waited for when nothing should happen, so the test lets three quiet periods
    // pass, in which a report would have come.
    std::this_thread::sleep_for(gaugeview::SourceWatcher::quiet * 3);
    EXPECT_EQ(changes, 0);
    // A burst of edits, one in a folder made for it: one change.
    writeFile(sources / "gauge.cpp", "int b;\n");
    writeFile(sources / "parts/part.h", "// new\n");
    EXPECT_TRUE(within(std::chrono::seconds(5), [&] { return changes > 0; }));
    // The first report is in; this leaves time for a wrongly split burst to show itself as a
    // second one.
    std::this_thread::sleep_for(gaugeview::SourceWatcher::quiet * 3);
    EXPECT_EQ(changes, 1);
}

// A source tree as the project's make and CMake leave it, in small: a
// gauge's folder, the folders every module compiles in, a native build
// tree that lists the module, and a Makefile whose `make gauge` compiles
// the gauge's source for real and then writes the module it was given.
struct SourceTree {
    // `built` is the module file a good build puts in place, while the tree starts out with the
    // fixture module, so a test can tell by the gauge's name whether a build's result was loaded.
    // make stops at the first recipe line that fails, so a compile error leaves the old module
    // untouched. The copy goes to a .new name and is then renamed, so the module's path never
    // holds half a file.
    explicit SourceTree(const std::string& built) {
        root = folder.path / "src";
        module = root / "build/native/modules/fake/Fake.so";
        writeFile(root / "gauges/fake/fake.cpp", "// the gauge\nint answer() { return 42; }\n");
        fs::create_directories(root / "frame");
        fs::create_directories(root / "paint");
        writeFile(root / "build/native/CMakeCache.txt",
                  "# a cache\nCMAKE_BUILD_TYPE:STRING=Release\nCMAKE_HOME_DIRECTORY:INTERNAL=" +
                      root.string() + "\n");
        // One module to a line, its fields parted by tabs: the name, the module file's path and a
        // third word. The plan tests rewrite this list to make the module unknown.
        writeFile(root / "build/native/gauge_modules.txt", "Fake\t" + module.string() + "\tinside\n");
        // A build waits while the file "hold" is there.
        writeFile(
            root / "Makefile",
            "gauge:\n"
            "\t@while [ -e hold ]; do sleep 0.02; done\n"
            "\t$(CXX) -fsyntax-only gauges/$(GAUGE)/fake.cpp\n"
            "\tcp '" +
                built +
                "' build/native/modules/$(GAUGE)/Fake.so.new\n"
                "\tmv build/native/modules/$(GAUGE)/Fake.so.new build/native/modules/$(GAUGE)/Fake.so\n");
        fs::create_directories(module.parent_path());
        fs::copy_file(MODULE_FIXTURE, module);
    }
    TempFolder folder;
    fs::path root, module;
};

TEST(BuildPlan, AModuleOfTheSourceTreesBuildIsBuiltByMakeGauge) {
    SourceTree tree(MODULE_VERTICAL_SPEED);
    // With no command given, the plan must come from the tree itself: the native build's list
    // names the module, and its CMake cache names the source folder.
    const auto plan = gaugeview::buildPlanFor(tree.module.string(), std::nullopt, "/");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->command.arguments,
              (std::vector<std::string>{"make", "--no-print-directory", "gauge", "GAUGE=fake"}));
    EXPECT_EQ(plan->command.folder, tree.root.string());
    // The text shown to the user leaves out the option that merely quiets make.
    EXPECT_EQ(plan->command.shown, "make gauge GAUGE=fake");
    EXPECT_EQ(plan->watched,
              (std::vector<std::string>{(tree.root / "gauges/fake").string(), (tree.root / "frame").string(),
                                        (tree.root / "paint").string()}));
    // The user's command, the same sources.
    const auto given =
        gaugeview::buildPlanFor(tree.module.string(), "make -j2 fake", tree.folder.path.string());
    ASSERT_TRUE(given);
    // A command the user gives is a shell line and goes to sh whole, unlike the plan's own
    // command, which is a list of arguments.
    EXPECT_EQ(given->command.arguments, (std::vector<std::string>{"/bin/sh", "-c", "make -j2 fake"}));
    EXPECT_EQ(given->watched, plan->watched);

    // A copy elsewhere is a module file alone; with a command, the folder
    // the command runs in is its sources, but for the module's own.
    const fs::path copy = tree.folder.path / "elsewhere/out/Fake.so";
    fs::create_directories(copy.parent_path());
    fs::copy_file(tree.module, copy);
    EXPECT_FALSE(gaugeview::buildPlanFor(copy.string(), std::nullopt, "/"));
    const auto alone =
        gaugeview::buildPlanFor(copy.string(), "cc gauge.c", (tree.folder.path / "elsewhere").string());
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->watched, (std::vector<std::string>{(tree.folder.path / "elsewhere").string()}));
    // A build writes into the module's folder, here inside the watched one; if it were not left
    // out, each build would look like an edit and start another.
    EXPECT_EQ(alone->leftOut, (std::vector<std::string>{(tree.folder.path / "elsewhere/out").string()}));

    // A tree that does not list the module, or names no source tree.
    writeFile(tree.root / "build/native/gauge_modules.txt", "Other\t/else/Other.so\tinside\n");
    EXPECT_FALSE(gaugeview::buildPlanFor(tree.module.string(), std::nullopt, "/"));
    // The list is put right again, so that the cache, now without its source folder, is the one
    // reason left for finding no plan.
    writeFile(tree.root / "build/native/gauge_modules.txt", "Fake\t" + tree.module.string() + "\tinside\n");
    writeFile(tree.root / "build/native/CMakeCache.txt", "CMAKE_BUILD_TYPE:STRING=Release\n");
    EXPECT_FALSE(gaugeview::buildPlanFor(tree.module.string(), std::nullopt, "/"));
}

struct BuiltBench {
    // Serves the tree's one module with both watches on: one on the module file, for reloads, and
    // one on its sources, for builds. The tree must outlive this object, whose builds run in it.
    explicit BuiltBench(SourceTree& tree)
        : bench(gaugeview::BenchSetup{.modules = {tree.module.string()}, .process = {GAUGEVIEW}}),
          server(bench) {
        server.watchModules();
        server.buildModules({gaugeview::buildPlanFor(tree.module.string(), std::nullopt, "/")});
        client = std::make_unique<bench_client::Client>(server.port());
    }
    // Null stands for no answer or any status but 200; callers test for it before they look
    // inside.
    json state() {
        const auto answer = client->get("/api/state");
        return answer && answer->status == 200 ? json::parse(answer->body) : json();
    }
    // The state once `holds` is true of it; null after 30 s.
    template <typename Check>
    json stateWhere(Check holds) {
        json found;
        // The state that passed the check is the one returned, so a test's later checks look at
        // that same moment and not at a newer state.
        within(std::chrono::seconds(30), [&] {
            const json now = state();
            // The null test comes first because the checks use at(), which throws on a null value.
            if (now.is_null() || !holds(now)) return false;
            found = now;
            return true;
        });
        return found;
    }
    gaugeview::Bench bench;
    bench_serving::ServerThread server;
    std::unique_ptr<bench_client::Client> client;
};

// Returns the first event listed for the module, or null if it has none.
json eventOf(const json& state, int module) {
    for (const json& event : state.at("events"))
        if (event.at("module") == module) return event;
    return nullptr;
}

TEST(BenchBuild, ACompileErrorIsOnTheCardAndAGoodBuildReloads) {
    SourceTree tree(MODULE_VERTICAL_SPEED);
    BuiltBench served(tree);
    const json first = served.state();
    ASSERT_FALSE(first.is_null());
    EXPECT_EQ(first.at("modules").at(0).at("build").at("command"), "make gauge GAUGE=fake");
    EXPECT_TRUE(first.at("modules").at(0).at("build").at("result").is_null());

    writeFile(tree.root / "gauges/fake/fake.cpp", "// the gauge\nint answer() { return undeclared; }\n");
    json state = served.stateWhere(
        [](const json& s) { return !s.at("modules").at(0).at("build").at("result").is_null(); });
    ASSERT_FALSE(state.is_null()) << "no build came of the edit";
    const json build = state.at("modules").at(0).at("build");
    EXPECT_EQ(build.at("started"), 1);
    const json result = build.at("result");
    EXPECT_FALSE(result.at("succeeded").get<bool>());
    ASSERT_EQ(result.at("errorCount"), 1) << served.client->get("/api/build-log?module=0")->body;
    const json error = result.at("errors").at(0);
    EXPECT_EQ(error.at("file"), "gauges/fake/fake.cpp");
    EXPECT_EQ(error.at("line"), 2);
    EXPECT_GT(error.at("column").get<int>(), 0);
    EXPECT_NE(error.at("message").get<std::string>().find("undeclared"), std::string::npos);
    // The module's event says so, with the first error's place.
    json event = eventOf(state, 0);
    ASSERT_FALSE(event.is_null());
    EXPECT_EQ(event.at("kind"), "buildFailed");
    EXPECT_TRUE(event.at("failed").get<bool>());
    EXPECT_NE(event.at("text").get<std::string>().find("1 error; the first: gauges/fake/fake.cpp:2:"),
              std::string::npos)
        << event;
    // The whole log a request away; the module as it was.
    const auto log = served.client->get("/api/build-log?module=0");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->status, 200);
    EXPECT_NE(log->body.find("fake.cpp:2:"), std::string::npos) << log->body;
    // The failed compile ended make before its copy step, so the bench still runs the fixture it
    // began with.
    EXPECT_EQ(state.at("modules").at(0).at("gauge"), "Fixture");
    EXPECT_TRUE(state.at("modules").at(0).at("running").get<bool>());

    // Mended: built, reloaded, and the failure gone from the event.
    writeFile(tree.root / "gauges/fake/fake.cpp", "// the gauge\nint answer() { return 42; }\n");
    // Waits for the reload and not for a build result: the failed build's result is still there
    // and would satisfy such a wait at once.
    state = served.stateWhere([](const json& s) { return s.at("modules").at(0).at("reloads") == 1; });
    ASSERT_FALSE(state.is_null()) << "no reload came of the mended build";
    EXPECT_EQ(state.at("modules").at(0).at("gauge"), "Lissend");
    EXPECT_TRUE(state.at("modules").at(0).at("build").at("result").at("succeeded").get<bool>());
    EXPECT_EQ(state.at("modules").at(0).at("build").at("result").at("errors"), json::array());
    event = eventOf(state, 0);
    EXPECT_EQ(event.at("kind"), "reloaded");
    EXPECT_FALSE(event.at("failed").get<bool>());
    EXPECT_EQ(event.at("name"), "Fake");
    EXPECT_GT(event.at("at").get<long long>(), 0);
}

TEST(BenchBuild, OneBuildForABurstOfEditsAndOneMoreForAnEditDuringIt) {
    SourceTree tree(MODULE_FIXTURE);
    // Written before the bench starts, so the first build stays in the Makefile's waiting loop
    // until the test removes the file.
    writeFile(tree.root / "hold", "");
    BuiltBench served(tree);
    for (int i = 0; i < 3; ++i) {
        writeFile(tree.root / "gauges/fake/fake.cpp", "int answer() { return " + std::to_string(i) + "; }\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The held build cannot finish, so this state lasts and polling cannot miss it.
    json state = served.stateWhere(
        [](const json& s) { return s.at("modules").at(0).at("build").at("building") == true; });
    ASSERT_FALSE(state.is_null());
    EXPECT_EQ(state.at("modules").at(0).at("build").at("started"), 1);
    EXPECT_EQ(eventOf(state, 0).at("kind"), "building");
    // Two edits while it builds, in a new folder too: one more build after it.
    writeFile(tree.root / "gauges/fake/fake.cpp", "int answer() { return 5; }\n");
    writeFile(tree.root / "gauges/fake/more/part.h", "// a new part\n");
    // Gives the watcher time to report both edits while the first build is still held; released at
    // once, that build might end before the edits were noticed, and the case would not be tested.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    fs::remove(tree.root / "hold");
    state = served.stateWhere([](const json& s) {
        const json& build = s.at("modules").at(0).at("build");
        // Both conditions are needed: the first build may be seen finished before the second
        // starts, and the second is counted as soon as it starts.
        return build.at("started") == 2 && build.at("building") == false;
    });
    ASSERT_FALSE(state.is_null());
    EXPECT_TRUE(state.at("modules").at(0).at("build").at("result").at("succeeded").get<bool>());
    // An edit in the new folder builds again.
    writeFile(tree.root / "gauges/fake/more/part.h", "// a new part, edited\n");
    // The folder was made while a build ran, so a third build shows that it has been watched
    // since.
    state =
        served.stateWhere([](const json& s) { return s.at("modules").at(0).at("build").at("started") == 3; });
    EXPECT_FALSE(state.is_null());
}

}  // namespace
