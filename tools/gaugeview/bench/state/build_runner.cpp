/*
 * Runs build commands one after another on a single worker thread and hands each result to a
 * callback. request() queues a command's index, work() takes it out, and run() spawns the process
 * and polls its output into a bounded log and an error reader until the process ends. The queue
 * and the stop flag are shared under mutex_. A condition variable wakes the worker while it is
 * idle and a pipe wakes it inside poll(), so stopping has to signal both before it joins the
 * thread.
 */
#include "build_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "child_processes.h"

extern char** environ;

namespace gaugeview {
namespace {

using Clock = std::chrono::steady_clock;

// How long a build that is asked to end may take to clean up (make removes
// the files it was writing) before its group is killed.
constexpr std::chrono::seconds endingTime{3};

// The log as it comes: the first logHead bytes, and a window of the last
// logTail.
class BoundedLog {
public:
    // Once the head is full, toHead is 0 and everything goes to the tail. If the first 100,000
    // bytes come at once, 98,304 fill the head and 1,696 start the tail. The tail may reach twice
    // logTail before it is cut back, so the erase does not run on each small read.
    void add(const char* bytes, std::size_t size) {
        total_ += size;
        const std::size_t toHead = std::min(size, BuildRunner::logHead - head_.size());
        head_.append(bytes, toHead);
        tail_.append(bytes + toHead, size - toHead);
        if (tail_.size() > 2 * BuildRunner::logTail) tail_.erase(0, tail_.size() - BuildRunner::logTail);
    }
    std::string text() const {
        const std::size_t kept = std::min(tail_.size(), BuildRunner::logTail);
        // The tail may hold more than text() shows, so the gap is counted from the part shown. For
        // 200,000 bytes that is 200,000 - 98,304 - 32,768 = 68,928 left out.
        const std::size_t left = total_ - head_.size() - kept;
        if (left == 0) return head_ + tail_.substr(tail_.size() - kept);
        return head_ + "\n[... " + std::to_string(left) + " bytes of the log left out ...]\n" +
               tail_.substr(tail_.size() - kept);
    }
    std::size_t total() const { return total_; }

private:
    std::string head_, tail_;
    std::size_t total_ = 0;
};

std::string waitStatusText(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("ended by signal ") + std::to_string(WTERMSIG(status));
    return "ended";
}

// The build's own process: a group of its own, standard input empty, its
// output and errors into `output`, in its folder, the signals as a fresh
// program has them (this program blocks its stop signals and ignores
// SIGPIPE, which a child would inherit).
pid_t spawnBuild(const BuildCommand& command, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, command.folder.c_str());
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    for (const int signal : programStopSignals) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 gives the child a new group whose id is its own pid, which is what kill(-process) in
    // run() relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> arguments;
    for (const std::string& argument : command.arguments)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    const pid_t process = startModuleProcess([&]() -> pid_t {
        pid_t started = -1;
        // posix_spawnp returns its error number, while run() reads errno, so the number is moved
        // there.
        const int failed =
            posix_spawnp(&started, arguments[0], &actions, &attributes, arguments.data(), environ);
        if (failed != 0) {
            errno = failed;
            return -1;
        }
        return started;
    });
    const int spawnError = errno;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    errno = spawnError;
    return process;
}

}  // namespace

BuildRunner::BuildRunner(std::vector<BuildCommand> commands, std::function<void(std::size_t)> started,
                         std::function<void(std::size_t, const BuildOutcome&)> finished)
    : commands_(std::move(commands)), started_(std::move(started)), finished_(std::move(finished)) {
    if (pipe2(stop_, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot run builds: ") + std::strerror(errno));
    thread_ = std::thread([this] { work(); });
}

BuildRunner::~BuildRunner() {
    {
        // Set under the lock, so that work() cannot test the flag, miss the notification and then
        // sleep for good.
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Nothing reads this byte, so the pipe stays readable and a build that starts just after the
    // flag is set sees it as well.
    const char stop = 1;
    if (write(stop_[1], &stop, 1) < 0) {
    }
    thread_.join();
    // The worker polls stop_[0], so the pipe is closed only after the thread has ended.
    close(stop_[0]);
    close(stop_[1]);
}

void BuildRunner::request(std::size_t command) {
    if (command >= commands_.size()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Only waiting entries are compared: work() has already removed the running one, so a
        // request for it queues one more run.
        if (std::find(waiting_.begin(), waiting_.end(), command) != waiting_.end()) return;
        waiting_.push_back(command);
    }
    wake_.notify_all();
}

void BuildRunner::work() {
    for (;;) {
        std::size_t next = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_) return;
            next = waiting_.front();
            waiting_.pop_front();
        }
        // The callbacks run with mutex_ released, so they may call request() themselves.
        started_(next);
        const BuildOutcome outcome = run(commands_[next]);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;  // a build ended by the runner's end says nothing
        }
        finished_(next, outcome);
    }
}

BuildOutcome BuildRunner::run(const BuildCommand& command) {
    BuildOutcome outcome;
    const auto began = Clock::now();
    int output[2];
    if (command.arguments.empty() || pipe2(output, O_CLOEXEC) != 0) {
        outcome.failure = "cannot start the build: " + std::string(std::strerror(errno));
        return outcome;
    }
    const pid_t process = spawnBuild(command, output[1]);
    const int spawnError = errno;
    close(output[1]);
    if (process < 0) {
        close(output[0]);
        outcome.failure = "cannot start " + command.arguments[0] + ": " + std::strerror(spawnError);
        return outcome;
    }

    BoundedLog log;
    BuildErrorReader errors(command.folder);
    std::optional<Clock::time_point> endBy;  // asked to end: killed by then
    bool open = true;
    char buffer[16 * 1024];
    const auto readSome = [&] {
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got > 0) {
            log.add(buffer, static_cast<std::size_t>(got));
            errors.read(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            open = false;
        }
    };
    for (;;) {
        // Until the process has ended (its status left for endModuleProcess
        // to take), then what it wrote before; a helper that keeps the
        // output open goes with its group.
        siginfo_t ended{};
        // With WNOHANG, waitid also returns 0 while the process runs, with si_pid left at 0, hence
        // the second test. WNOWAIT keeps the pid reserved, so a signal to the group cannot reach a
        // stranger.
        if (waitid(P_PID, static_cast<id_t>(process), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == process) {
            // At most 64 reads of 16 KiB, 1 MiB in all, so a helper that keeps writing cannot hold
            // up the end.
            for (int reads = 0; open && reads < 64; ++reads) {
                pollfd left{output[0], POLLIN, 0};
                if (poll(&left, 1, 0) <= 0) break;
                readSome();
            }
            break;
        }
        if (endBy && Clock::now() >= *endBy) break;
        // poll() skips a negative descriptor. The stop pipe stays readable once written, so it is
        // dropped after it has been seen, or the loop would spin. With the output closed only
        // waitid can tell of the end, hence the shorter wait of 20 ms.
        pollfd watched[] = {{open ? output[0] : -1, POLLIN, 0}, {endBy ? -1 : stop_[0], POLLIN, 0}};
        if (poll(watched, 2, open ? 200 : 20) < 0 && errno != EINTR) break;
        if (watched[1].revents != 0) {
            kill(-process, SIGTERM);
            endBy = Clock::now() + endingTime;
        }
        if (open && watched[0].revents != 0) readSome();
    }
    close(output[0]);
    int status = 0;
    // Whatever of its group is left goes with it.
    endModuleProcess(process, &status);
    errors.finish();
    // The exit status alone decides; error lines in the output do not make a build fail.
    outcome.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!outcome.succeeded) outcome.failure = waitStatusText(status);
    outcome.log = log.text();
    outcome.logBytes = log.total();
    outcome.errors = errors.errors();
    outcome.errorCount = errors.count();
    outcome.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    return outcome;
}

}  // namespace gaugeview
