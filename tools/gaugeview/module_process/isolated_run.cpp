#include "isolated_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

#include "child_processes.h"
#include "helper_namespace.h"
#include "coverage_counters.h"
#include "host/panel/panel.h"

namespace gaugeview {
namespace {

constexpr int loaderExitStatus = 127;
constexpr int pollMilliseconds = 50;

std::string signalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    const std::string name =
        abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
    return name + ", " + strsignal(signal);
}

// The signal that ends this program while its child runs: the child's
// group goes at once, the rest once the watch sees it.
volatile sig_atomic_t stopSignal = 0;

void onStopSignal(int signal) {
    stopSignal = signal;
    killModuleGroups();
}

class StopSignals {
public:
    StopSignals() {
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(programStopSignals); ++i)
            sigaction(programStopSignals[i], &action, &previous_[i]);
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < std::size(programStopSignals); ++i)
            sigaction(programStopSignals[i], &previous_[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Ends this program by the signal it caught, as it would have ended.
    [[noreturn]] void endAsSignalled() {
        const int signal = stopSignal;
        signal_default(signal);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(signal);
        _exit(128 + signal);
    }

private:
    static void signal_default(int signal) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
    }
    struct sigaction previous_[std::size(programStopSignals)];
};

// In the child, before the module's work: it leads a group of its own, goes
// with this program however this one ends, keeps what it starts in a
// namespace that ends with it, and writes its errors to `errors`.
void becomeModuleProcess(pid_t parent, int errors) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    keepHelpersInOwnNamespace();
    for (const int signal : programStopSignals) std::signal(signal, SIG_DFL);
    // Outside the terminal's foreground group, it may still print there.
    std::signal(SIGTTOU, SIG_IGN);
    dup2(errors, STDERR_FILENO);
    close(errors);
}

}  // namespace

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

ChildEnd runIsolated(int timeLimitSeconds, const std::function<int(host::CallTrace&)>& work) {
    auto trace = std::make_unique<SharedTrace>();
    host::CallTrace& shared = **trace;
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("no pipe for the module's process: ") + std::strerror(errno));
    std::fflush(stdout);
    std::fflush(stderr);
    StopSignals stop;
    const pid_t parent = getpid();
    const pid_t child = startModuleProcess([&] {
        const pid_t forked = fork();
        if (forked == 0) {
            close(errors[0]);
            becomeModuleProcess(parent, errors[1]);
            const int status = work(shared);
            std::fflush(stdout);
            std::fflush(stderr);
            shared.begin(host::CallTrace::exiting);
            writeCoverageCounters();
            _exit(status);
        }
        if (forked > 0) setpgid(forked, forked);
        return forked;
    });
    close(errors[1]);
    if (child < 0) {
        close(errors[0]);
        throw std::runtime_error(std::string("cannot start the module's process: ") + std::strerror(errno));
    }

    ModuleChild watched;
    watched.adopt(child, errors[0], std::move(trace));
    const std::chrono::milliseconds limit(timeLimitSeconds * 1000LL);
    std::string overran;
    for (;;) {
        if (stopSignal != 0) {
            watched.end();
            stop.endAsSignalled();
        }
        watched.look();
        if (watched.overran(limit)) {
            overran = overranProblem(watched.trace(), timeLimitSeconds);
            break;
        }
        if (watched.ended()) break;
        pollfd readable{watched.errorFd(), POLLIN, 0};
        if (poll(&readable, 1, pollMilliseconds) > 0) watched.readErrors();
    }
    const int status = watched.end();
    if (stopSignal != 0) stop.endAsSignalled();
    if (!overran.empty()) return {1, overran};
    const std::string problem = endProblem(status, watched.trace(), watched.errorLines().loaderMessage());
    if (!problem.empty()) return {1, problem};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 1, {}};
}

}  // namespace gaugeview
