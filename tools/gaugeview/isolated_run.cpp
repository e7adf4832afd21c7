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
    const std::string name = abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
    return name + ", " + strsignal(signal);
}

// The shared page that holds the trace, for the child to write and this
// process to read after the child has gone.
class SharedTrace {
public:
    SharedTrace() {
        void* page = mmap(nullptr, sizeof(host::CallTrace), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) throw std::runtime_error(std::string("no shared memory: ") + std::strerror(errno));
        trace_ = new (page) host::CallTrace();
    }
    ~SharedTrace() { munmap(trace_, sizeof(host::CallTrace)); }
    SharedTrace(const SharedTrace&) = delete;
    SharedTrace& operator=(const SharedTrace&) = delete;
    host::CallTrace& operator*() const { return *trace_; }

private:
    host::CallTrace* trace_;
};

// Passes the child's error output on line by line, keeping the loader's
// failure back.
class ErrorLines {
public:
    void add(const char* bytes, std::size_t size) {
        pending_.append(bytes, size);
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            line(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
    }
    void finish() {
        if (!pending_.empty()) line(pending_);
        pending_.clear();
    }
    const std::string& loaderMessage() const { return loaderMessage_; }

private:
    void line(const std::string& text) {
        if (text.compare(0, std::strlen(loaderFailure), loaderFailure) == 0 && loaderMessage_.empty()) {
            loaderMessage_ = text.substr(std::strlen(loaderFailure));
            return;
        }
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    std::string pending_;
    std::string loaderMessage_;
};

}  // namespace

std::string describeWhere(const host::CallTrace& trace) {
    if (trace.stage == host::CallTrace::loading) return "while loading it";
    if (trace.stage != host::CallTrace::routine) return "in the host, between calls into the module";
    const int index = trace.routineIndex;
    const char* routine =
        index >= 0 && index < static_cast<int>(std::size(host::routineNames)) ? host::routineNames[index] : "?";
    std::string where = std::strcmp(routine, "mouse") == 0 ? "in a mouse callback"
                                                            : std::string("in the ") + routine + " routine";
    if (trace.frame > 0) where += " of frame " + std::to_string(trace.frame);
    if (trace.element > 0)
        where += ", in the callback of element " + std::to_string(trace.element) + " (" +
                 host::kindName(trace.elementKind) + ", resource " + std::to_string(trace.elementResource) + ")";
    return where;
}

ChildEnd runIsolated(int timeLimitSeconds, const std::function<int(host::CallTrace&)>& work) {
    SharedTrace trace;
    int errors[2];
    if (pipe(errors) != 0) throw std::runtime_error(std::string("no pipe: ") + std::strerror(errno));
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error(std::string("cannot start a process: ") + std::strerror(errno));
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
    bool timedOut = false;
    std::string timedOutWhere;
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
        const std::int64_t started = (*trace).callStartedMs;
        if (!timedOut && started != 0 && host::traceClockMs() - started > timeLimitSeconds * 1000LL) {
            timedOutWhere = describeWhere(*trace);
            timedOut = true;
            kill(child, SIGKILL);
        }
    }
    lines.finish();
    close(errors[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    const std::string limit = std::to_string(timeLimitSeconds) + " s";
    if (timedOut)
        return {1, (timedOutWhere == "while loading it" ? "the module did not load within " + limit
                                                        : "the module did not return within " + limit + " " +
                                                              timedOutWhere)};
    if (WIFSIGNALED(status))
        return {1, "the module crashed (" + signalName(WTERMSIG(status)) + ") " + describeWhere(*trace)};
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (!lines.loaderMessage().empty())
        return {1, "the dynamic loader gave up on the file " + describeWhere(*trace) + ": " + lines.loaderMessage()};
    if (exitStatus == loaderExitStatus && (*trace).stage == host::CallTrace::loading)
        return {1, "the dynamic loader ended the program while loading it"};
    return {exitStatus, {}};
}

}  // namespace gaugeview
