/*
 * Forks a child that runs the given work, shares a call trace with it, talks to it over a socket
 * pair and puts its end into words. A command goes out through post() and its answer comes back
 * through receive(), both as a length and then that many bytes. Neither blocks on the socket
 * itself: they wait in await(), which watches stop signals, the trace's clock, the child's end,
 * the deadline and the error pipe together. The first reason for the child's end is kept in end_;
 * from then on await(), post(), answer() and refuse() return at once, and finish() hands it over.
 */
#include "isolated_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

#include "child_processes.h"
#include "host/panel/panel.h"

namespace gaugeview {
namespace {

constexpr int loaderExitStatus = 127;
// The longest single sleep in await(), so a caught signal, an ended child or an overrun call is
// noticed within about 50 ms though no descriptor stirs.
constexpr int pollMilliseconds = 50;

// Signal 11 gives "SIGSEGV, Segmentation fault"; a number without an abbreviation, such as a
// real-time signal, gives "signal 40, ...".
std::string signalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    const std::string name =
        abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
    return name + ", " + strsignal(signal);
}

// In the child, before the module's work: it leads a group of its own, goes
// with this program however this one ends, and writes its errors to `errors`.
void becomeModuleProcess(pid_t parent, int errors) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal comes only for a parent that dies after the prctl call; one already gone
    // shows here as a changed parent id.
    if (getppid() != parent) _exit(1);
    for (const int signal : programStopSignals) std::signal(signal, SIG_DFL);
    // Outside the terminal's foreground group, it may still print there.
    std::signal(SIGTTOU, SIG_IGN);
    // The copy made by dup2 does not carry close-on-exec, so programs the module starts write into
    // the same pipe.
    dup2(errors, STDERR_FILENO);
    close(errors);
}

}  // namespace

// The module can write over the shared trace, so an unknown stage or an index outside the routine
// names gives the "unknown place" wording instead of being used. A frame or element of 0 or less
// is left out of the sentence.
std::string describeWhere(const host::CallTrace& trace) {
    const std::string overwritten =
        "at an unknown place (the module overwrote the host's trace of its calls)";
    switch (trace.stage) {
        case host::CallTrace::loading:
            return "while loading it";
        case host::CallTrace::unloading:
        case host::CallTrace::exiting:
            return "in the module's unloading";
        case host::CallTrace::idle:
            return "in the host, between calls into the module";
        case host::CallTrace::routine:
            break;
        default:
            return overwritten;
    }
    const int index = trace.routineIndex;
    if (index < 0 || index >= static_cast<int>(std::size(host::routineNames))) return overwritten;
    const char* routine = host::routineNames[index];
    std::string where = std::strcmp(routine, "mouse") == 0 ? "in a mouse callback"
                                                           : std::string("in the ") + routine + " routine";
    if (trace.frame > 0) where += " of frame " + std::to_string(trace.frame);
    if (trace.element > 0)
        where += ", in the callback of element " + std::to_string(trace.element) + " (" +
                 host::kindName(trace.elementKind) + ", resource " + std::to_string(trace.elementResource) +
                 ")";
    return where;
}

// The order decides the wording: a signal comes first, then what the loader printed, then the
// loader's bare exit status, which counts only while the stage is still loading. Status 127 at
// another stage falls through to the last check.
std::string endProblem(int waitStatus, const host::CallTrace& trace, const std::string& loaderMessage) {
    if (WIFSIGNALED(waitStatus))
        return "the module crashed (" + signalName(WTERMSIG(waitStatus)) + ") " + describeWhere(trace);
    if (!loaderMessage.empty())
        return "the dynamic loader gave up on the file " + describeWhere(trace) + ": " + loaderMessage;
    if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == loaderExitStatus &&
        trace.stage == host::CallTrace::loading)
        return "the dynamic loader ended the program while loading it";
    // A process that ends in the middle of a call, or in the module's
    // unloading, was ended by the module (its own exit, or a sanitizer's
    // report of what it did).
    if (WIFEXITED(waitStatus) && inModule(trace) && trace.stage != host::CallTrace::exiting)
        return "the module ended its process (exit status " + std::to_string(WEXITSTATUS(waitStatus)) + ") " +
               describeWhere(trace);
    return {};
}

std::string overranProblem(const host::CallTrace& trace, int timeLimitSeconds) {
    const std::string limit = std::to_string(timeLimitSeconds) + " s";
    if (trace.stage == host::CallTrace::loading) return "the module did not load within " + limit;
    return "the module did not return within " + limit + " " + describeWhere(trace);
}

IsolatedChild::IsolatedChild(int timeLimitSeconds, const Work& work) : timeLimit_(timeLimitSeconds) {
    auto trace = std::make_unique<SharedTrace>();
    host::CallTrace& shared = **trace;
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("no pipe for the module's process: ") + std::strerror(errno));
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        close(errors[0]);
        close(errors[1]);
        throw std::runtime_error(std::string("no socket for the module's process: ") + std::strerror(errno));
    }
    // Text still buffered would be copied by fork and printed twice, since the child flushes its
    // own streams too.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t parent = getpid();
    // The child never returns from this lambda: it leaves by _exit, so it runs none of the
    // parent's code after the fork, nor its exit handlers and static destructors.
    const pid_t child = startModuleProcess([&] {
        const pid_t forked = fork();
        if (forked == 0) {
            close(errors[0]);
            close(pair[0]);
            becomeModuleProcess(parent, errors[1]);
            const int status = work(shared, pair[1]);
            std::fflush(stdout);
            std::fflush(stderr);
            // Marks the exit that follows as our own, so that endProblem() does not lay it on the
            // module.
            shared.begin(host::CallTrace::exiting);
            _exit(status);
        }
        // Both sides set the group, so it exists whichever runs first after the fork.
        if (forked > 0) setpgid(forked, forked);
        return forked;
    });
    // With the parent's copies of the child's ends left open, a read here would never see end of
    // file.
    close(errors[1]);
    close(pair[1]);
    if (child < 0) {
        close(errors[0]);
        close(pair[0]);
        throw std::runtime_error(std::string("cannot start the module's process: ") + std::strerror(errno));
    }
    channel_ = pair[0];
    // Sends and reads must come back to await() rather than block past the deadline. The child's
    // end is a separate description and stays blocking.
    fcntl(channel_, F_SETFL, fcntl(channel_, F_GETFL) | O_NONBLOCK);
    child_.adopt(child, errors[0], std::move(trace));
}

IsolatedChild::~IsolatedChild() {
    if (child_.running()) child_.end();
    if (channel_ >= 0) close(channel_);
}

// With a limit of 5 the deadline is 6 s away; the spare second lets a call that overruns the limit
// be caught by the trace's clock first.
IsolatedChild::Clock::time_point IsolatedChild::deadline() const {
    return Clock::now() + std::chrono::seconds(timeLimit_ + 1);
}

void IsolatedChild::over(const std::string& problem) {
    child_.end();
    if (StopSignals::caught() != 0) StopSignals::endAsSignalled();
    end_ = ChildEnd{1, problem};
}

bool IsolatedChild::await(short events, Clock::time_point due, bool inCommand) {
    if (end_) return false;
    const std::chrono::milliseconds limit(timeLimit_ * 1000LL);
    for (;;) {
        if (StopSignals::caught() != 0) {
            child_.end();
            StopSignals::endAsSignalled();
        }
        child_.look();
        if (child_.overran(limit)) {
            over(overranProblem(child_.trace(), timeLimit_));
            return false;
        }
        if (child_.ended()) {
            // What it sent before it ended is read first: a step that
            // failed answers so before its process ends.
            pollfd left{events != 0 ? channel_ : -1, events, 0};
            // A zero timeout only asks what is there now. A hangup counts as ready too: the
            // caller's read or send then finds the channel closed and waits again with no events,
            // which takes the child's end below.
            if (poll(&left, 1, 0) > 0 && left.revents != 0) return true;
            const int status = child_.end();
            if (StopSignals::caught() != 0) StopSignals::endAsSignalled();
            std::string problem = endProblem(status, child_.trace(), child_.errorLines().loaderMessage());
            // Our own work ends only between commands, or after a step
            // that failed has said why: an exit in the middle of one is
            // the module's, whatever the trace says.
            if (problem.empty() && inCommand && WIFEXITED(status))
                problem = "the module ended its process (exit status " + std::to_string(WEXITSTATUS(status)) +
                          ") " + describeWhere(child_.trace());
            end_ = problem.empty() ? ChildEnd{WIFEXITED(status) ? WEXITSTATUS(status) : 1, {}}
                                   : ChildEnd{1, problem};
            return false;
        }
        const auto now = Clock::now();
        if (now >= due) {
            over(overranProblem(child_.trace(), timeLimit_));
            return false;
        }
        // The cast rounds down, so 0.4 ms left would become a poll of 0 and a busy loop; adding
        // one makes it 1 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
        // poll ignores a negative descriptor, so with no events asked for only the error pipe can
        // wake it, and await() can then only return false.
        pollfd watched[] = {{events != 0 ? channel_ : -1, events, 0}, {child_.errorFd(), POLLIN, 0}};
        if (poll(watched, 2, static_cast<int>(std::min<long long>(left, pollMilliseconds))) < 0) continue;
        // Emptied before returning, or a child with much to print could block on a full pipe.
        if (watched[1].revents != 0) child_.readErrors();
        if (watched[0].revents != 0) return true;
    }
}

bool IsolatedChild::send(const std::uint8_t* bytes, std::size_t size, Clock::time_point due) {
    for (std::size_t at = 0; at < size;) {
        // May take only part of the bytes; the loop goes on from there. MSG_NOSIGNAL turns a
        // closed peer into an error instead of a SIGPIPE that would end this program.
        const ssize_t written = ::send(channel_, bytes + at, size - at, MSG_NOSIGNAL);
        if (written > 0) {
            at += static_cast<std::size_t>(written);
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!await(POLLOUT, due, true)) return false;
        } else if (written < 0 && errno == EINTR) {
        } else {
            return await(0, due, true);  // its end is closed: wait for the child's end
        }
    }
    return true;
}

// Reads the four length bytes, then the body, with the same loop. A body of 10 bytes may come as 6
// and then 4: got becomes 6, and the next read asks for the 4 left.
bool IsolatedChild::receive(std::vector<std::uint8_t>& answer) {
    const Clock::time_point due = due_;
    std::uint8_t head[sizeof(std::uint32_t)];
    std::size_t got = 0, wanted = sizeof head;
    bool inHead = true;
    for (;;) {
        if (!await(POLLIN, due, true)) return false;
        std::uint8_t* into = inHead ? head + got : answer.data() + got;
        const ssize_t read = ::read(channel_, into, wanted - got);
        if (read == 0 || (read < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return await(0, due, true);  // it closed its end: wait for its end
        if (read < 0) continue;
        got += static_cast<std::size_t>(read);
        if (got < wanted) continue;
        if (!inHead) return true;
        std::uint32_t length;
        std::memcpy(&length, head, sizeof length);
        // Checked before the buffer is sized by it: 65536 passes, 65537 ends the child.
        if (length > largestAnswer) {
            refuse("a message of " + std::to_string(length) + " bytes, more than the " +
                   std::to_string(largestAnswer) + " an answer may hold");
            return false;
        }
        answer.assign(length, 0);
        inHead = false;
        got = 0;
        wanted = length;
        // Reading zero bytes would return 0 and look like a closed channel.
        if (length == 0) return true;
    }
}

bool IsolatedChild::post(const std::string& name, const std::vector<std::uint8_t>& command) {
    if (end_) return false;
    command_ = name;
    // The whole answer is due by then, however the command and the answer
    // trickle through the socket.
    due_ = deadline();
    child_.restartClock();
    const auto length = static_cast<std::uint32_t>(command.size());
    return send(reinterpret_cast<const std::uint8_t*>(&length), sizeof length, due_) &&
           send(command.data(), command.size(), due_);
}

std::optional<std::vector<std::uint8_t>> IsolatedChild::answer() {
    std::vector<std::uint8_t> bytes;
    if (end_ || !receive(bytes)) return std::nullopt;
    return bytes;
}

// Does nothing once an end is known, so the first reason stands. The place is read from the trace
// before over() ends the child.
void IsolatedChild::refuse(const std::string& what) {
    if (end_) return;
    over("the module's process sent " + what + ", in answer to gaugeview's " + command_ + " command, " +
         describeWhere(child_.trace()));
}

ChildEnd IsolatedChild::finish() {
    // A child waiting for its next command reads end of file and can finish its work.
    if (channel_ >= 0) close(channel_);
    channel_ = -1;
    await(0, deadline(), false);
    // Set by now: await() without events returns only false, and end_ is filled whenever it does.
    // A second call gives the same end.
    return *end_;
}

// The work is not given the channel, which finish() closes at once.
ChildEnd runIsolated(int timeLimitSeconds, const std::function<int(host::CallTrace&)>& work) {
    IsolatedChild child(timeLimitSeconds, [&](host::CallTrace& trace, int) { return work(trace); });
    return child.finish();
}

}  // namespace gaugeview
