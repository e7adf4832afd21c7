// What ships is what the tools show: every deliverable's .so, run natively,
// and its .gau, run under Wine through our host's Windows build, describe
// the same run alike, frame by frame and element by element; and the
// native stand-in for msvcrt's sprintf prints what msvcrt prints.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "gauge_deliverables.h"

// Both tests start their child programs first and wait for them afterwards, so the native and the
// Wine run of a pair work side by side. The programs hand their results over in scratch files,
// which are opened only once finish has seen the writer exit. The first test gives one shared
// actions file to every describer and has compare walk each pair of outputs as streams. The second
// reads both lists of formatted values whole and matches them by index.
extern char** environ;

namespace {

const std::string windowsTree = GAUGE_WINDOWS_TREE;
// Built from windowsTree, so it must stay below it: globals of one source file are initialised in
// the order of their definitions.
const std::string wineEnvironment[] = {"WINEPREFIX=" + windowsTree + "/wineprefix", "WINEDEBUG=-all",
                                       "WINEDLLOVERRIDES=mscoree,mshtml="};

// The process id keeps two test runs at the same time apart. Within one run the same name gives
// the same path, so each output needs a name of its own.
std::string scratchFile(const std::string& name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/builds_agree_" + std::to_string(getpid()) +
           "_" + name;
}

// Starts a program with the arguments as given and Wine's settings added
// to the environment; returns its process.
pid_t start(const std::vector<std::string>& arguments) {
    // Wine's settings go in front of the inherited variables. An inherited WINEPREFIX stays in the
    // list as a second entry, and a lookup that stops at the first match, as glibc's getenv does,
    // finds ours.
    std::vector<std::string> environment(std::begin(wineEnvironment), std::end(wineEnvironment));
    for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
    std::vector<char*> argv, envp;
    // The arrays hold pointers into the strings, so environment must be complete by now: adding to
    // it later could move the strings and leave the pointers dangling. A null pointer has to end
    // each array.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t process = -1;
    // The p variant searches PATH, which lets callers say just "wine". It returns an error number
    // instead of setting errno, and a failed start becomes the -1 that finish reports as a
    // failure.
    if (posix_spawnp(&process, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return process;
}

// Gives the exit code, or -1 when the program was not started, could not be waited for or was
// ended by a signal. The test for a negative id must come before waitpid, which takes -1 to mean
// any child and could collect another run's process.
int finish(pid_t process) {
    int status = 0;
    if (process < 0 || waitpid(process, &status, 0) != process) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as no lines, which the caller's check on the number of lines
// turns into a failure.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// Keeps empty fields, so n tabs give n + 1 fields. Even an empty line yields one field, and
// split(line)[0] therefore exists for every line.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    return fields;
}

// A field of doubles written as their bits, shown as numbers too.
std::string readable(const std::string& value) {
    std::string shown;
    std::size_t from = 0;
    while (from <= value.size()) {
        std::size_t comma = value.find(',', from);
        if (comma == std::string::npos) comma = value.size();
        const std::string part = value.substr(from, comma - from);
        // Exactly sixteen lowercase hex digits count as a double's bits, and other parts pass
        // through as they are: "3ff8000000000000,none" is shown as "1.5,none".
        if (part.size() == 16 && part.find_first_not_of("0123456789abcdef") == std::string::npos) {
            const std::uint64_t word = std::stoull(part, nullptr, 16);
            double number = 0;
            std::memcpy(&number, &word, sizeof number);
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", number);
            shown += text;
        } else {
            shown += part;
        }
        if (comma < value.size()) shown += ",";
        from = comma + 1;
    }
    return shown;
}

// What differs between two lines of the same place: the first field that
// differs, with both values.
std::string difference(const std::string& native, const std::string& windows) {
    const std::vector<std::string> a = split(native), b = split(windows);
    // Runs to the longer of the two lines, so a field that only one side has is reported against
    // "(nothing)".
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "(nothing)", y = i < b.size() ? b[i] : "(nothing)";
        if (x == y) continue;
        const std::size_t equals = x.find('=');
        // When both fields carry the same key, the key is named once: "hidden=0" against
        // "hidden=1" reads "hidden: .so 0, .gau 1".
        if (equals != std::string::npos && y.compare(0, equals + 1, x, 0, equals + 1) == 0)
            return x.substr(0, equals) + ": .so " + readable(x.substr(equals + 1)) + ", .gau " +
                   readable(y.substr(equals + 1));
        return ".so \"" + x + "\", .gau \"" + y + "\"";
    }
    return "the line";
}

// Compares two descriptions line by line as they are read; each difference
// names the module, the frame with its label, the element and both values.
// Stops after a few, and at lines that no longer describe the same place.
std::vector<std::string> compare(const std::string& module, const std::string& nativePath,
                                 const std::string& windowsPath, std::size_t& lines) {
    constexpr std::size_t shownAtMost = 12;
    std::ifstream native(nativePath, std::ios::binary), windows(windowsPath, std::ios::binary);
    std::vector<std::string> differences;
    std::string frame = "before the first frame";
    std::string a, b;
    for (lines = 0;; ++lines) {
        // Both files are read before either result is tested, which keeps them on the same line
        // number and shows which of the two ended first.
        const bool more = static_cast<bool>(std::getline(native, a));
        const bool moreThere = static_cast<bool>(std::getline(windows, b));
        if (!more || !moreThere) {
            if (more != moreThere)
                differences.push_back(module + ": the " + (more ? ".so" : ".gau") +
                                      " describes more, from line " + std::to_string(lines + 1) + ": " +
                                      (more ? a : b));
            break;
        }
        // Done before the lines are compared, because the frame's own line is usually equal on
        // both sides and the differences after it still need its label.
        if (a.rfind("frame ", 0) == 0) frame = split(a)[0] + " (" + split(a).back() + ")";
        if (a == b) continue;
        std::string place = split(a)[0];
        if (place.rfind("element ", 0) == 0) place += " (" + split(a)[1].substr(std::strlen("kind=")) + ")";
        differences.push_back(module + ", " + frame + ", " + place + ": " + difference(a, b));
        if (differences.size() == shownAtMost || place != split(b)[0]) break;
    }
    return differences;
}

// The Windows tree's programs, built by `make windows`.
void requireWindowsTree() {
    for (const char* program : {WINDOWS_DESCRIBER, WINDOWS_FORMATS})
        ASSERT_EQ(access(program, R_OK), 0)
            << program << " is missing: build the Windows tree first (make windows)";
}

TEST(BuildsAgree, EveryModuleDescribesEveryFrameAlikeAsSoAndAsGau) {
    requireWindowsTree();
    struct Run {
        std::string module, nativeOut, windowsOut;
        pid_t native = -1, windows = -1;
    };
    // The kept inputs of the gauge fuzz target, as actions.
    constexpr int inputsAtMost = 60;
    // One program writes this file, and it is waited for here, since every describer below reads
    // it.
    const std::string actions = scratchFile("fuzz.actions");
    std::vector<std::string> command = {FUZZ_ACTIONS, actions, std::to_string(inputsAtMost)};
    for (const char* folder : {KEPT_INPUTS}) command.emplace_back(folder);
    ASSERT_EQ(finish(start(command)), 0) << "the fuzz inputs could not be read";

    std::vector<Run> runs;
    for (const auto& deliverable : gauge_modules::deliverables) {
        Run run{deliverable.name, scratchFile(std::string(deliverable.name) + ".so.txt"),
                scratchFile(std::string(deliverable.name) + ".gau.txt")};
        const std::string gau =
            windowsTree + "/modules/" + deliverable.target + "/" + deliverable.name + ".gau";
        run.native = start({NATIVE_DESCRIBER, deliverable.path, run.nativeOut, actions});
        // Wine's drive Z: stands for the root of the Unix file system by default, so the absolute
        // paths need only this prefix.
        run.windows = start({"wine", WINDOWS_DESCRIBER, "Z:" + gau, "Z:" + run.windowsOut, "Z:" + actions});
        runs.push_back(run);
    }
    for (Run& run : runs) {
        // These are expectations rather than assertions, so that one failing module does not end
        // the loop before the other processes are waited for and their files removed.
        EXPECT_EQ(finish(run.native), 0) << run.module << ": the native description failed";
        EXPECT_EQ(finish(run.windows), 0) << run.module << ": the description under Wine failed";
        std::size_t lines = 0;
        for (const std::string& difference : compare(run.module, run.nativeOut, run.windowsOut, lines))
            ADD_FAILURE() << difference;
        // Two missing or empty outputs would compare as equal, with a count of 0; this bound makes
        // them fail.
        EXPECT_GT(lines, 100u) << run.module << ": no description";
        std::remove(run.nativeOut.c_str());
        std::remove(run.windowsOut.c_str());
    }
}

TEST(BuildsAgree, NativeSprintfPrintsWhatMsvcrtPrints) {
    requireWindowsTree();
    const std::string nativeOut = scratchFile("formats.so.txt"), windowsOut = scratchFile("formats.gau.txt");
    const pid_t native = start({NATIVE_FORMATS, nativeOut});
    const pid_t windows = start({"wine", WINDOWS_FORMATS, "Z:" + windowsOut});
    ASSERT_EQ(finish(native), 0);
    ASSERT_EQ(finish(windows), 0);
    const std::vector<std::string> a = readLines(nativeOut), b = readLines(windowsOut);
    // Removed before the assertions below, any of which would leave the test at once.
    std::remove(nativeOut.c_str());
    std::remove(windowsOut.c_str());
    ASSERT_GT(a.size(), 100u);
    // The loop below indexes b by a's length, so the sizes must match first.
    ASSERT_EQ(a.size(), b.size());
    int shown = 0;
    for (std::size_t i = 0; i < a.size() && shown < 20; ++i)
        if (a[i] != b[i]) {
            ADD_FAILURE() << "native " << a[i] << "\n  msvcrt " << b[i];
            ++shown;
        }
}

}  // namespace
