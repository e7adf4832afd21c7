#include "isolated_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>

#include "panel.h"

namespace gaugeview {
namespace {

// The loader's own words when it gives up on a file, which end its process.
constexpr const char* loaderFailure = "Inconsistency detected by ld.so: ";
constexpr int loaderExitStatus = 127;
constexpr int pollMilliseconds = 50;

std::string signalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    const std::string name =
        abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
    return name + ", " + strsignal(signal);
}

[[noreturn]] void systemFailure(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

std::string describeWhere(const host::CallTrace& trace) {
    if (trace.stage == host::CallTrace::loading) return "while loading it";
    if (trace.stage != host::CallTrace::routine) return "in the host, between calls into the module";
    const int index = trace.routineIndex;
    const char* routine = index >= 0 && index < static_cast<int>(std::size(host::routineNames))
                              ? host::routineNames[index]
                              : "?";
    std::string where = std::strcmp(routine, "mouse") == 0 ? "in a mouse callback"
                                                           : std::string("in the ") + routine + " routine";
    if (trace.frame > 0) where += " of frame " + std::to_string(trace.frame);
    if (trace.element > 0)
        where += ", in the callback of element " + std::to_string(trace.element) + " (" +
                 host::kindName(trace.elementKind) + ", resource " + std::to_string(trace.elementResource) +
                 ")";
    return where;
}

SharedTrace::SharedTrace() : fd_(memfd_create("gauge call trace", MFD_CLOEXEC)) {
    if (fd_ < 0) systemFailure("no shared memory for the call trace");
    if (ftruncate(fd_, sizeof(host::CallTrace)) != 0) systemFailure("no shared memory for the call trace");
    void* page = mmap(nullptr, sizeof(host::CallTrace), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (page == MAP_FAILED) systemFailure("no shared memory for the call trace");
    trace_ = new (page) host::CallTrace();
}

SharedTrace::SharedTrace(int fd) : fd_(fd) {
    void* page = mmap(nullptr, sizeof(host::CallTrace), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (page == MAP_FAILED) systemFailure("no call trace from the bench");
    trace_ = static_cast<host::CallTrace*>(page);
}

SharedTrace::~SharedTrace() {
    munmap(trace_, sizeof(host::CallTrace));
    close(fd_);
}

bool callOverran(const host::CallTrace& trace, int timeLimitSeconds) {
    const std::int64_t started = trace.callStartedMs;
    return started != 0 && host::traceClockMs() - started > timeLimitSeconds * 1000LL;
}

void ErrorLines::add(const char* bytes, std::size_t size) {
    pending_.append(bytes, size);
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        line(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
}

void ErrorLines::finish() {
    if (!pending_.empty()) line(pending_);
    pending_.clear();
}

void ErrorLines::line(const std::string& text) {
    if (text.compare(0, std::strlen(loaderFailure), loaderFailure) == 0 && loaderMessage_.empty()) {
        loaderMessage_ = text.substr(std::strlen(loaderFailure));
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

std::string endProblem(int waitStatus, const host::CallTrace& trace, const std::string& loaderMessage) {
    if (WIFSIGNALED(waitStatus))
        return "the module crashed (" + signalName(WTERMSIG(waitStatus)) + ") " + describeWhere(trace);
    if (!loaderMessage.empty())
        return "the dynamic loader gave up on the file " + describeWhere(trace) + ": " + loaderMessage;
    if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == loaderExitStatus &&
        trace.stage == host::CallTrace::loading)
        return "the dynamic loader ended the program while loading it";
    // A process that ends in the middle of a call was ended by the module
    // (its own exit, or a sanitizer's report of what it did).
    if (WIFEXITED(waitStatus) && trace.callStartedMs != 0)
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
    SharedTrace trace;
    int errors[2];
    if (pipe(errors) != 0) systemFailure("no pipe for the module's process");
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) systemFailure("cannot start the module's process");
    if (child == 0) {
        close(errors[0]);
        dup2(errors[1], STDERR_FILENO);
        close(errors[1]);
        const int status = work(*trace);
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);
    }
    close(errors[1]);

    ErrorLines lines;
    std::string overran;
    for (bool open = true; open;) {
        pollfd readable{errors[0], POLLIN, 0};
        if (poll(&readable, 1, pollMilliseconds) > 0) {
            char buffer[4096];
            const ssize_t got = read(errors[0], buffer, sizeof buffer);
            if (got > 0)
                lines.add(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                open = false;
        }
        if (overran.empty() && callOverran(*trace, timeLimitSeconds)) {
            overran = overranProblem(*trace, timeLimitSeconds);
            kill(child, SIGKILL);
        }
    }
    lines.finish();
    close(errors[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!overran.empty()) return {1, overran};
    const std::string problem = endProblem(status, *trace, lines.loaderMessage());
    if (!problem.empty()) return {1, problem};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 1, {}};
}

}  // namespace gaugeview
