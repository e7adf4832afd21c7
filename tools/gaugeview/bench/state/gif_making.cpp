/*
 * Makes a GIF by running the gaugeview program as a child process and following it from a thread.
 * start() writes the scenario into a new temporary folder, spawns the child and hands its error
 * pipe to follow(), which feeds takeOutput() with what the child writes and ends in finish(),
 * where the child is reaped and the stage settled. progress() and gif() read that state under
 * mutex_. One GIF is made at a time, and its folder stays until the next start() or the
 * destructor.
 */
#include "gif_making.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "child_processes.h"

extern char** environ;

namespace gaugeview {
namespace {

// Bounds both the message kept for a failure and the unfinished text that takeOutput() carries
// over.
constexpr std::size_t longestMessage = 2000;
constexpr int followEvery = 100;  // ms between looks at the process while it is quiet

// Each byte that is no letter, digit, '-' or '_' becomes '_', so a slash cannot lead out of the
// folder: "Fuel flow/2" gives "Fuel_flow_2".
std::string safeFileName(const std::string& name) {
    std::string safe;
    for (const char c : name)
        safe += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return safe.empty() ? std::string("gauge") : safe;
}

std::string newFolder() {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/gaugeview-gif-XXXXXX";
    // mkdtemp writes the final name over the X's in place, so pattern is the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "no folder for the GIF");
    return pattern;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Flushing here brings out a failed open or a full disk, which the stream's destructor would
    // pass over in silence.
    if (!file.flush())
        throw std::runtime_error("the scenario could not be written for the GIF (" + path + ")");
}

// A process of its own group, the signals this program blocks or ignores
// the child's to have, its error output into `errors`.
pid_t spawnWithErrorsTo(const std::vector<std::string>& arguments, int errors) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    // Ignored signals and the mask both survive an exec, so the two are reset separately.
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const pid_t process = startModuleProcess([&] {
        pid_t started = -1;
        const int error = posix_spawn(&started, argv[0], &actions, &attributes, argv.data(), environ);
        if (error != 0) {
            errno = error;
            return pid_t{-1};
        }
        return started;
    });
    const int error = errno;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (process < 0)
        throw std::system_error(error, std::generic_category(), "gaugeview could not be started");
    return process;
}

// Ended, and not yet reaped; or reaped by someone else already.
bool hasEnded(pid_t process) {
    siginfo_t info{};
    // While the child runs, waitid returns 0 and leaves si_pid at 0. ECHILD means there is no
    // child left to wait for, which has to count as ended, or follow() would go on to its
    // deadline.
    if (waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD;
    return info.si_pid == process;
}

std::uintmax_t sizeOf(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

}  // namespace

const char* stageName(GifProgress::Stage stage) {
    switch (stage) {
        case GifProgress::Stage::none:
            return "none";
        case GifProgress::Stage::making:
            return "making";
        case GifProgress::Stage::ready:
            return "ready";
        case GifProgress::Stage::failed:
            return "failed";
    }
    return "none";
}

GifMaking::~GifMaking() {
    // The order matters: the follower sees the flag at its next look and has the child ended, and
    // only then may the folder the child writes to go.
    stopping_ = true;
    if (follower_.joinable()) follower_.join();
    clear();
}

// Takes no lock itself: start() holds mutex_ around it, and the destructor calls it after the
// follower has ended.
void GifMaking::clear() {
    if (folder_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
    file_.clear();
}

// Called from one thread, the bench's.
bool GifMaking::start(const GifOrder& order) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (progress_.stage == GifProgress::Stage::making) return false;
    }
    // The one before has finished: its follower ends at once.
    if (follower_.joinable()) follower_.join();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        clear();
        folder_ = newFolder();
        file_ = folder_ + "/" + safeFileName(order.name) + ".gif";
    }
    const std::string scenario = folder_ + "/flight.scenario";
    writeFile(scenario, order.scenarioText);
    std::vector<std::string> arguments = {order.program, order.module, "--scenario",
                                          scenario,      "--scale",    std::to_string(order.scale)};
    if (order.fps) arguments.insert(arguments.end(), {"--fps", std::to_string(*order.fps)});
    if (order.outside) arguments.push_back("--outside");
    for (const std::string& setting : order.settings) {
        arguments.push_back("--set");
        arguments.push_back(setting);
    }
    arguments.insert(arguments.end(),
                     {"--time-limit", std::to_string(order.timeLimit), "--progress", "-o", file_});
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "no pipe for the GIF");
    pid_t process = -1;
    try {
        process = spawnWithErrorsTo(arguments, errors[1]);
    } catch (...) {
        close(errors[0]);
        close(errors[1]);
        throw;
    }
    // The child has its own copy; with this one open the follower would never read an end.
    close(errors[1]);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set before the thread starts, or a child that fails at once could have its final stage
        // overwritten with making.
        progress_ = GifProgress{GifProgress::Stage::making, progress_.order + 1, order.name, 0, 0, {}};
        lastMessage_.clear();
    }
    follower_ = std::thread(&GifMaking::follow, this, process, errors[0],
                            std::chrono::steady_clock::now() + longestMaking);
    return true;
}

// "\rNAME: frame N of M (P%)" as the progress line writes it, or a message.
void GifMaking::takeOutput(std::string& pending, bool all) {
    // Splits at either line end and leaves an unfinished piece for the next call unless all is
    // set. From "\rA: frame 3 of 40 (7%)\rA: fra" the empty first piece is skipped, the second
    // sets done to 3 and total to 40, and "A: fra" stays in pending.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = pending.find_first_of("\r\n", start);
        if (end == std::string::npos && !all) break;
        const std::string piece =
            pending.substr(start, end == std::string::npos ? std::string::npos : end - start);
        int done = 0, total = 0;
        // Searching from the right keeps a name that itself contains ": frame " from being taken
        // for the counts.
        const std::size_t frame = piece.rfind(": frame ");
        if (frame != std::string::npos &&
            std::sscanf(piece.c_str() + frame, ": frame %d of %d", &done, &total) == 2) {
            const std::lock_guard<std::mutex> lock(mutex_);
            progress_.done = done;
            progress_.total = total;
        } else if (!piece.empty()) {
            // Later messages replace earlier ones, so finish() reports the last.
            lastMessage_ = piece.substr(0, longestMessage);
        }
        if (end == std::string::npos) {
            start = pending.size();
            break;
        }
        start = end + 1;
    }
    pending.erase(0, start);
    if (pending.size() > longestMessage) pending.erase(0, pending.size() - longestMessage);
}

void GifMaking::follow(pid_t process, int errors, std::chrono::steady_clock::time_point until) {
    std::string pending;
    std::string cutBecause;
    bool open = true;
    for (;;) {
        if (stopping_) {
            cutBecause = "the bench ended";
            break;
        }
        if (std::chrono::steady_clock::now() > until) {
            cutBecause =
                "the GIF took longer than the bench waits for one (15 minutes): choose a lower scale, "
                "or a shorter scenario";
            break;
        }
        if (sizeOf(file_) > largestGif) {
            cutBecause = "the GIF grew larger than the bench serves (256 MiB): choose a lower scale";
            break;
        }
        if (open) {
            pollfd wanted{errors, POLLIN, 0};
            if (poll(&wanted, 1, followEvery) > 0) {
                char bytes[4096];
                const ssize_t got = read(errors, bytes, sizeof bytes);
                if (got > 0) {
                    pending.append(bytes, static_cast<std::size_t>(got));
                    takeOutput(pending, false);
                } else if (got == 0 || errno != EINTR) {
                    open = false;  // its helpers may still hold the pipe: the process's end decides
                }
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(followEvery));
        }
        // Checked after the read, so output still in the pipe at this point is picked up below.
        if (hasEnded(process)) break;
    }
    if (open) {
        // What it wrote before its end.
        fcntl(errors, F_SETFL, O_NONBLOCK);
        char bytes[4096];
        for (ssize_t got; (got = read(errors, bytes, sizeof bytes)) > 0;)
            pending.append(bytes, static_cast<std::size_t>(got));
    }
    close(errors);
    takeOutput(pending, true);
    finish(process, !cutBecause.empty(), cutBecause);
}

void GifMaking::finish(pid_t process, bool cut, const std::string& why) {
    // Not an exit at all, should the process have been reaped elsewhere.
    int status = -1;
    // Ends it and whatever it started, and reaps it.
    endModuleProcess(process, &status);
    const std::lock_guard<std::mutex> lock(mutex_);
    // A cut wins over the exit status, so the reason given is the bench's, even if the child ended
    // by itself in between.
    if (cut) {
        progress_.stage = GifProgress::Stage::failed;
        progress_.error = why;
        return;
    }
    // Exit status 0 is not enough: the file has to exist too.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(file_)) {
        progress_.stage = GifProgress::Stage::ready;
        // The last progress line read may fall short of the total.
        progress_.done = progress_.total;
        return;
    }
    progress_.stage = GifProgress::Stage::failed;
    std::string message = lastMessage_;
    if (message.rfind("gaugeview: ", 0) == 0) message.erase(0, 11);
    if (message.empty())
        message = WIFSIGNALED(status) ? "gaugeview ended by signal " + std::to_string(WTERMSIG(status))
                                      : "gaugeview ended with status " + std::to_string(WEXITSTATUS(status));
    progress_.error = message;
}

GifProgress GifMaking::progress() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return progress_;
}

std::optional<std::string> GifMaking::gif() const {
    std::string path;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (progress_.stage != GifProgress::Stage::ready) return std::nullopt;
        // Only the path is copied under the lock, so a long read does not block the follower. If
        // start() removes the folder before the file is opened, nothing is returned.
        path = file_;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(sizeOf(path)));
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return bytes;
}

}  // namespace gaugeview
