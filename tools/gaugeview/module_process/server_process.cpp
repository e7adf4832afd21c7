/*
 * Starts the module's process, natively or under Wine, and carries commands and answers between it
 * and the tool. Both constructors prepare a call trace and hand over to start, which connects a
 * socket and an error pipe and spawns the child in its own process group. A command then goes
 * through post and its reply through answer, which share the unsent bytes, the deadline and the
 * command's name, so one answer must be taken before the next post. Failures of the child pass
 * through endWith, which ends the process and throws ServerEnded; after that post and answer throw
 * at once.
 */
#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include "child_processes.h"
#include "coverage_counters.h"
#include "isolated_run.h"
#include "module_child.h"
#include "server_protocol.h"
#include "spawn_lines.h"

namespace gaugeview {
namespace {

using Clock = std::chrono::steady_clock;

// The longest wait in one poll, and so roughly how late a deadline, a stop signal or a silently
// ended process is noticed.
constexpr int pollMilliseconds = 50;
constexpr int firstFreeDescriptor = 10;
// Where the native server finds its call trace.
constexpr int nativeTraceFd = 3;

[[noreturn]] void systemFailure(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Takes over fd, which is closed even on failure. Descriptors from 10 up cannot collide with 0 to
// 3, the targets start sets up in the child: a source lying there could be overwritten by an
// earlier dup2.
int movedUp(int fd) {
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, firstFreeDescriptor);
    close(fd);
    if (moved < 0) systemFailure("no descriptor for the module's process");
    return moved;
}

// A call trace in a file of /dev/shm, which Wine's Windows program maps
// as its own memory through Z:.
std::unique_ptr<SharedTrace> traceInFile(std::string& path) {
    static std::atomic<int> made{0};
    path = "/dev/shm/gaugeview-trace-" + std::to_string(getpid()) + "-" + std::to_string(made++);
    // The process id and a counter make the name, and O_EXCL makes an already existing file an
    // error instead of sharing it.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) systemFailure("no shared memory for the call trace");
    // A new file is empty, and touching a mapping beyond a file's end raises SIGBUS, so it gets
    // its full size first.
    if (ftruncate(fd, sizeof(host::CallTrace)) != 0) {
        close(fd);
        systemFailure("no shared memory for the call trace");
    }
    auto trace = std::make_unique<SharedTrace>(fd);
    new (&**trace) host::CallTrace();
    return trace;
}

// The type C and C++ let a signal handler write. 0 means no signal yet.
volatile sig_atomic_t caughtSignal = 0;

}  // namespace

void noteStopSignal(int signal) { caughtSignal = signal; }
int stopSignal() { return caughtSignal; }

ServerProcess::ServerProcess(const WineSession& wine, int timeLimitSeconds)
    : timeLimit_(timeLimitSeconds), underWine_(true) {
    // The trace travels by path here, so start gets no descriptor for it (-1); traceFile_ is kept
    // for end to unlink.
    auto trace = traceInFile(traceFile_);
    start({wine.wine(), wine.serverProgram(), WineSession::windowsPath(traceFile_)}, wine.environment(), -1,
          std::move(trace));
}

ServerProcess::ServerProcess(const std::string& nativeProgram, int timeLimitSeconds)
    : timeLimit_(timeLimitSeconds) {
    if (nativeProgram.empty() || access(nativeProgram.c_str(), X_OK) != 0)
        throw std::runtime_error("gaugeview_module, which runs a module, is not beside gaugeview");
    auto trace = std::make_unique<SharedTrace>();
    // Read before the call below, because the order in which arguments are evaluated is
    // unspecified and trace might already have been moved from.
    const int traceFd = trace->fd();
    start({nativeProgram}, {}, traceFd, std::move(trace));
}

std::string ServerProcess::pathForServer(const std::string& path) const {
    return underWine_ ? WineSession::windowsPath(path) : std::filesystem::absolute(path).string();
}

// Puts the caller's own spelling of a path back into a message from the server: with path "a.gau"
// opened as "/w/a.gau", "cannot read /w/a.gau" becomes "cannot read a.gau". The search goes on
// after each replacement, so inserted text is not searched again.
std::string ServerProcess::asGiven(std::string message, const std::string& path) const {
    const std::string opened = pathForServer(path);
    if (opened == path) return message;
    for (std::size_t at = 0; (at = message.find(opened, at)) != std::string::npos; at += path.size())
        message.replace(at, opened.size(), path);
    return message;
}

void ServerProcess::start(std::vector<std::string> arguments, const std::vector<std::string>& environment,
                          int traceFd, std::unique_ptr<SharedTrace> trace) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        systemFailure("no socket for the module's process");
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) systemFailure("no pipe for the module's process");
    socket_ = movedUp(pair[0]);
    const int theirs = movedUp(pair[1]);
    const int errorsIn = movedUp(errors[0]), errorsOut = movedUp(errors[1]);
    const int traceCopy = traceFd >= 0 ? fcntl(traceFd, F_DUPFD_CLOEXEC, firstFreeDescriptor) : -1;

    // Takes the arguments over and must live until the spawn is done, as argv and envp come from
    // it; the error text below uses it too.
    SpawnLines lines(std::move(arguments), environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on its target, while the sources above 10 keep it: the child gets
    // the standard three, plus the trace for a native server, and none of the sources.
    posix_spawn_file_actions_adddup2(&actions, theirs, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, theirs, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errorsOut, STDERR_FILENO);
    if (traceCopy >= 0) posix_spawn_file_actions_adddup2(&actions, traceCopy, nativeTraceFd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group of its own, which ends with it; the signals this
    // program ignores are the child's to have.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGPIPE);
    // An ignored signal stays ignored across exec, so these two are set back to their defaults
    // explicitly.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    const pid_t process = startModuleProcess([&] {
        pid_t started = -1;
        const int error =
            posix_spawn(&started, lines.program(), &actions, &attributes, lines.argv(), lines.envp());
        if (error != 0) {
            // posix_spawn returns its error and need not set errno, which systemFailure reads.
            errno = error;
            return pid_t{-1};
        }
        return started;
    });
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // This side must drop its copies of the child's ends, or it would never see the socket or the
    // pipe close when the child goes.
    close(theirs);
    close(errorsOut);
    if (traceCopy >= 0) close(traceCopy);
    if (process < 0) {
        close(errorsIn);
        systemFailure(std::string("the module's process could not be started (") + lines.program() + ")");
    }
    child_.adopt(process, errorsIn, std::move(trace));
}

ServerProcess::~ServerProcess() { end(); }

// Counting coverage, a native server that waits for a command is let go
// first: its end of the channel closes, and it ends by itself, writing its
// counters, within a bound. One in a call, past its deadline, is killed at
// once as always.
void ServerProcess::letCountingServerEnd() {
    if (!countsCoverage || underWine_ || late_ || socket_ < 0 || inModule(child_.trace())) return;
    // shutdown rather than close: the server sees the end of its stream, while socket_ stays valid
    // for end to close.
    shutdown(socket_, SHUT_RDWR);
    const Clock::time_point until = Clock::now() + std::chrono::seconds(3);
    while (!child_.ended() && Clock::now() < until) usleep(10000);
}

// Can be called again without effect, as the destructor does after endWith. The child goes before
// the socket is closed, because letting a counting server finish needs the socket.
void ServerProcess::end() {
    if (child_.running()) {
        letCountingServerEnd();
        child_.end();
    }
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
    if (!traceFile_.empty()) unlink(traceFile_.c_str());
    traceFile_.clear();
}

// Prefers the explanation endProblem finds from the status, the trace and the loader's message.
// The fallback covers an end it has no words for, and says for instance "(exit status 0)".
std::string ServerProcess::endedProblem(int status) {
    std::string problem = endProblem(status, child_.trace(), child_.errorLines().loaderMessage());
    if (problem.empty())
        problem = "the module's process ended without an answer (" +
                  (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                     : std::string("a signal")) +
                  ") " + describeWhere(child_.trace());
    return problem;
}

// Does not return. The problem text must be made beforehand, from the child's state before end.
void ServerProcess::endWith(const std::string& problem) {
    end();
    throw ServerEnded(problem);
}

std::string ServerProcess::sentProblem(const std::string& what) const {
    return "the module's process sent " + what + ", in answer to " + tool_ + "'s " + command_ + " command, " +
           describeWhere(child_.trace());
}

std::vector<std::uint8_t> ServerProcess::call(const std::vector<std::uint8_t>& command,
                                              std::uint64_t longest) {
    post(command);
    return answer(longest);
}

// Frames the command and starts its clock, without waiting: the one-byte quit command is queued as
// 01 00 00 00 06. Time the caller spends before answer counts against the deadline.
void ServerProcess::post(const std::vector<std::uint8_t>& command) {
    if (socket_ < 0) throw ServerEnded("the module's process has ended");
    const server::CommandForm* form = command.empty() ? nullptr : server::formOf(command[0]);
    command_ = form != nullptr ? form->name : "unknown";
    ++posted_;
    // One second beyond the limit: with a limit of 5 the process has 6 s from here.
    deadline_ = Clock::now() + std::chrono::seconds(timeLimit_ + 1);
    out_.assign(4, 0);
    const auto length = static_cast<std::uint32_t>(command.size());
    for (int i = 0; i < 4; ++i) out_[i] = static_cast<std::uint8_t>(length >> (8 * i));
    out_.insert(out_.end(), command.begin(), command.end());
    sent_ = 0;
    // Sent at once as far as the socket takes it, so that the process
    // starts while the caller goes on; answer() sends the rest.
    const ssize_t put = send(socket_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // A send that takes nothing or fails is not reported here; sent_ stays 0 and answer tries
    // again and meets the error.
    if (put > 0) sent_ = static_cast<std::size_t>(put);
}

// Sends what is left of the command, then collects four length bytes and that many of the body, in
// whatever pieces they arrive. It returns one whole message or throws; longest limits the body.
std::vector<std::uint8_t> ServerProcess::answer(std::uint64_t longest) {
    if (socket_ < 0) throw ServerEnded("the module's process has ended");
    const Clock::time_point deadline = deadline_;
    const std::vector<std::uint8_t>& out = out_;
    std::size_t& sent = sent_;
    std::uint8_t head[4];
    std::size_t headGot = 0;
    std::vector<std::uint8_t> answer;
    std::size_t bodyGot = 0;
    bool haveLength = false;
    bool closed = false;
    // Past the deadline: the module is in a call that has not returned, or
    // the process did not send the whole answer, however it came.
    const auto overdue = [&]() -> std::string {
        // Set before endWith runs, so that end skips the wait for a counting server and kills this
        // one directly.
        late_ = true;
        std::string partial;
        if (closed)
            partial = "; it had closed its end of the socket";
        else if (haveLength)
            partial = "; it had sent " + std::to_string(bodyGot) + " bytes of a message of " +
                      std::to_string(answer.size());
        else if (headGot > 0)
            partial = "; it had sent " + std::to_string(headGot) + " bytes of a message's length";
        if (inModule(child_.trace())) return overranProblem(child_.trace(), timeLimit_) + partial;
        return "the module's process did not send its whole answer to " + tool_ + "'s " + command_ +
               " command within " + std::to_string(timeLimit_ + 1) + " s, " + describeWhere(child_.trace()) +
               partial;
    };
    // The process closed its end: it is ending, or has, or hangs so.
    const auto endOfChannel = [&] {
        closed = true;
        while (!child_.ended() && Clock::now() < deadline) usleep(10000);
        if (!child_.ended()) endWith(overdue());
        const int status = child_.end();
        endWith(endedProblem(status));
    };
    for (;;) {
        // Read on every turn, during sending too: a child facing a full error pipe would block in
        // its write and never answer.
        child_.readErrors();
        // Checked before each poll, so a process that keeps printing or sends its answer in drips
        // cannot push the deadline back.
        if (Clock::now() >= deadline) endWith(overdue());
        pollfd fds[2] = {{socket_, static_cast<short>(sent < out.size() ? POLLOUT : POLLIN), 0},
                         {child_.errorFd(), POLLIN, 0}};
        const nfds_t count = child_.errorFd() >= 0 ? 2 : 1;
        const int ready = poll(fds, count, pollMilliseconds);
        // EINTR goes on to the stop signal check below; revents still holds its initial 0, so
        // nothing is sent or received on that turn.
        if (ready < 0 && errno != EINTR) systemFailure("waiting for the module's process");
        if (stopSignal() != 0) {
            // This program is being ended: its processes go first, strays too.
            end();
            throw ServerEnded("gaugeview was ended by a signal");
        }
        // A process that ended while its helpers still hold the channel open.
        if (ready == 0 && child_.ended()) {
            const int status = child_.end();
            endWith(endedProblem(status));
        }
        if (sent < out.size()) {
            if (fds[0].revents & (POLLERR | POLLHUP)) endOfChannel();
            if (fds[0].revents & POLLOUT) {
                const ssize_t put =
                    send(socket_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (put > 0) sent += static_cast<std::size_t>(put);
            }
            continue;
        }
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t got;
        if (!haveLength) {
            got = recv(socket_, head + headGot, sizeof head - headGot, MSG_DONTWAIT);
        } else {
            got = recv(socket_, answer.data() + bodyGot, answer.size() - bodyGot, MSG_DONTWAIT);
        }
        // recv is never asked for 0 bytes, as an empty body returns below before another turn, so
        // 0 here means the other end has closed.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) endOfChannel();
        if (got < 0) continue;
        received_ += static_cast<std::uint64_t>(got);
        if (!haveLength) {
            headGot += static_cast<std::size_t>(got);
            if (headGot < sizeof head) continue;
            const std::uint32_t announced =
                head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24;
            // Refused before the resize, so a senseless length cannot claim memory.
            if (announced > longest)
                endWith(sentProblem("an answer of " + std::to_string(announced) + " bytes, beyond the " +
                                    std::to_string(longest) + " it may hold"));
            answer.resize(announced);
            haveLength = true;
            // An empty message falls through to the check below, where 0 equals 0, and returns at
            // once.
            if (announced > 0) continue;
        } else {
            bodyGot += static_cast<std::size_t>(got);
        }
        if (bodyGot == answer.size()) return answer;
    }
}

}  // namespace gaugeview
