/*
 * Finds Wine and the module servers on disk, makes the prefix if it is not there yet, and runs
 * Wine's programs to their end. The constructor checks for Wine, then the server program, then the
 * prefix, so a session that exists has passed all three. warmUp then runs the server program once
 * without arguments; sharedWineSession does both on first use. Programs run here get their
 * variables from environment(), and so share one prefix.
 */
#include "wine_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "child_processes.h"
#include "spawn_lines.h"

namespace gaugeview {
namespace {

// Wine's own messages and its menu and browser helpers stay out of it.
constexpr const char* quietWine[] = {"WINEDEBUG=-all",
                                     "WINEDLLOVERRIDES=mscoree,mshtml=,winemenubuilder.exe=d"};

// Returns the first executable match in folder order, or an empty string: with PATH "/a:/b",
// /a/wine is tried before /b/wine.
std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t from = 0;
    // For "/a:/b", of 5 characters, the last folder starts at 3; no colon follows, so colon
    // becomes 5 and from 6, which ends the loop.
    while (from <= folders.size()) {
        std::size_t colon = folders.find(':', from);
        if (colon == std::string::npos) colon = folders.size();
        const std::string candidate = folders.substr(from, colon - from) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        from = colon + 1;
    }
    return {};
}

// The first two variables count only when not empty. With HOME=/home/u alone the prefix is
// /home/u/.cache/gaugeview/wineprefix.
std::string ourPrefix() {
    if (const char* given = std::getenv("GAUGEVIEW_WINEPREFIX"); given != nullptr && *given != '\0')
        return given;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache != '\0')
        return std::string(cache) + "/gaugeview/wineprefix";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/.cache/gaugeview/wineprefix";
}

// Runs a program of Wine's to its end, its output to ours or nowhere.
int runToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             bool quiet) {
    // Owns the strings that argv and envp point to, so it must live until the spawn has returned.
    SpawnLines lines(arguments, environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    const pid_t process = startOwnChild([&] {
        pid_t started = -1;
        return posix_spawn(&started, lines.program(), &actions, nullptr, lines.argv(), lines.envp()) == 0
                   ? started
                   : pid_t{-1};
    });
    posix_spawn_file_actions_destroy(&actions);
    if (process < 0) return -1;
    int status = 0;
    int waited;
    // A signal handler can interrupt the wait; without another try the child would be left
    // unreaped and its status lost.
    while ((waited = waitpid(process, &status, 0)) < 0 && errno == EINTR) {
    }
    ownChildReaped(process);
    if (waited < 0) return -1;
    // A program ended by a signal gives -1, so callers need only compare with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

namespace {

// Empty when the link cannot be read or no such file is there. readlink writes no closing zero, so
// the string is built from the length it returns.
std::string besideThisProgram(const char* name) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    const std::filesystem::path beside =
        std::filesystem::path(std::string(self, static_cast<std::size_t>(length))).parent_path() / name;
    return std::filesystem::exists(beside) ? beside.string() : std::string();
}

}  // namespace

// A server beside the program wins over the one at the path compiled in; empty when neither
// exists, which the WineSession constructor reports.
std::string windowsServerProgram() {
    if (std::string beside = besideThisProgram("gaugeview_module.exe"); !beside.empty()) return beside;
#if defined(GAUGEVIEW_BUILT_SERVER)
    if (std::filesystem::exists(GAUGEVIEW_BUILT_SERVER)) return GAUGEVIEW_BUILT_SERVER;
#endif
    return {};
}

std::string nativeServerProgram() {
    if (std::string beside = besideThisProgram("gaugeview_module"); !beside.empty()) return beside;
#if defined(GAUGEVIEW_BUILT_NATIVE_SERVER)
    if (std::filesystem::exists(GAUGEVIEW_BUILT_NATIVE_SERVER)) return GAUGEVIEW_BUILT_NATIVE_SERVER;
#endif
    return {};
}

WineSession::WineSession(const std::string& serverProgram)
    : wine_(onPath("wine")), prefix_(ourPrefix()), serverProgram_(serverProgram) {
    if (wine_.empty())
        throw std::runtime_error(
            "a .gau runs under Wine, which is not installed here: install it (Debian: apt install wine)");
    if (serverProgram_.empty() || access(serverProgram_.c_str(), R_OK) != 0)
        throw std::runtime_error(
            "gaugeview_module.exe, which runs a .gau, is not beside gaugeview: build the Windows tree "
            "(make windows) or use dist/linux/ as make leaves it");
    // The presence of system.reg marks a finished prefix. It is looked for again after wineboot,
    // so an exit status of 0 is not enough by itself.
    if (!std::filesystem::exists(prefix_ + "/system.reg")) {
        std::fprintf(stderr, "gaugeview: making a Wine prefix for .gau files in %s, once (a few seconds)\n",
                     prefix_.c_str());
        // Not examined: if the folder could not be made, the check for system.reg below fails and
        // throws.
        std::error_code error;
        std::filesystem::create_directories(prefix_, error);
        const std::string wineboot = onPath("wineboot");
        if (wineboot.empty() || runToEnd({wineboot, "-i"}, environment(), true) != 0 ||
            !std::filesystem::exists(prefix_ + "/system.reg"))
            throw std::runtime_error("Wine could not make its prefix in " + prefix_ +
                                     " (try: WINEPREFIX=" + prefix_ + " wineboot -i)");
    }
}

const WineSession& sharedWineSession() {
    // Initialised once, even with several threads calling. If the lambda throws, the session stays
    // unmade and the next call tries again.
    static const WineSession session = [] {
        WineSession made(windowsServerProgram());
        made.warmUp();
        return made;
    }();
    return session;
}

std::vector<std::string> WineSession::environment() const {
    // Needs only prefix_, so the constructor can already call it for wineboot.
    std::vector<std::string> variables = {"WINEPREFIX=" + prefix_};
    variables.insert(variables.end(), std::begin(quietWine), std::end(quietWine));
    return variables;
}

std::string WineSession::windowsPath(const std::string& path) {
    std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    for (char& c : absolute)
        if (c == '/') c = '\\';
    return "Z:" + absolute;
}

void WineSession::warmUp() const {
    // The module server with nothing to serve: it starts Wine's server and
    // services, which stay a few seconds, and ends at once.
    if (runToEnd({wine_, serverProgram_}, environment(), true) != 0)
        throw std::runtime_error("Wine could not start " + serverProgram_ + " in the prefix " + prefix_);
}

}  // namespace gaugeview
