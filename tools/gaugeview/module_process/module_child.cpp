/*
 * Shares a call trace with a child process and watches that child from the parent. The trace sits
 * in a memory file that one side creates and the other maps by its descriptor. A watcher hands a
 * started process to adopt(), then calls readErrors(), look() and overran() in turn. Since
 * overran() compares against the last change that look() noted, look() has to run often enough for
 * the measure to hold. end() reaps the process and collects its last output.
 */
#include "module_child.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "child_processes.h"

namespace gaugeview {
namespace {

[[noreturn]] void systemFailure(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

SharedTrace::SharedTrace() : fd_(memfd_create("gauge call trace", MFD_CLOEXEC)) {
    if (fd_ < 0) systemFailure("no shared memory for the call trace");
    // A new memory file is empty, and touching a mapped page beyond its end raises SIGBUS, so it
    // gets its size first.
    if (ftruncate(fd_, sizeof(host::CallTrace)) != 0) systemFailure("no shared memory for the call trace");
    void* page = mmap(nullptr, sizeof(host::CallTrace), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (page == MAP_FAILED) systemFailure("no shared memory for the call trace");
    trace_ = new (page) host::CallTrace();
}

SharedTrace::SharedTrace(int fd) : fd_(fd) {
    void* page = mmap(nullptr, sizeof(host::CallTrace), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (page == MAP_FAILED) systemFailure("no call trace from the bench");
    // The creating side has already constructed the trace; constructing it again here would wipe
    // what it holds.
    trace_ = static_cast<host::CallTrace*>(page);
}

SharedTrace::~SharedTrace() {
    munmap(trace_, sizeof(host::CallTrace));
    close(fd_);
}

bool inModule(const host::CallTrace& trace) { return trace.stage != host::CallTrace::idle; }

ModuleChild::~ModuleChild() {
    if (running()) end();
}

void ModuleChild::adopt(pid_t process, int errors, std::unique_ptr<SharedTrace> trace) {
    process_ = process;
    errors_ = errors;
    fcntl(errors_, F_SETFL, fcntl(errors_, F_GETFL) | O_NONBLOCK);
    trace_ = std::move(trace);
    errorLines_ = ErrorLines();
    // Needs trace_ in place, since seen() reads through it.
    last_ = seen();
    lastChange_ = Clock::now();
}

void ModuleChild::readErrors() {
    if (errors_ < 0) return;
    char buffer[4096];
    // One pipe's worth at most, so that a flood cannot hold the caller.
    for (int pieces = 0; pieces < 16; ++pieces) {
        const ssize_t got = read(errors_, buffer, sizeof buffer);
        if (got > 0) {
            errorLines_.add(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            close(errors_);  // every writer has gone
            errors_ = -1;
            return;
        } else if (errno != EINTR) {
            return;
        }
    }
}

ModuleChild::Seen ModuleChild::seen() const {
    const host::CallTrace& t = **trace_;
    return {{t.stage, t.routineIndex, t.frame, t.element, t.elementKind, t.elementResource,
             static_cast<std::int32_t>(t.calls)}};
}

void ModuleChild::look() {
    const Seen now = seen();
    if (now == last_) return;
    last_ = now;
    lastChange_ = Clock::now();
}

bool ModuleChild::overran(std::chrono::milliseconds limit) const {
    return inModule(trace()) && Clock::now() - lastChange_ > limit;
}

bool ModuleChild::ended() {
    siginfo_t info{};
    // WNOWAIT leaves the ended process a zombie, so its id cannot be reused before end() signals
    // it. While it still runs, waitid succeeds and si_pid stays 0.
    if (waitid(P_PID, static_cast<id_t>(process_), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD;
    return info.si_pid != 0;
}

int ModuleChild::end() {
    int status = 0;
    endModuleProcess(process_, &status);
    process_ = -1;
    // Output written just before the end is still in the pipe and is read before the descriptor
    // closes.
    readErrors();
    if (errors_ >= 0) close(errors_);
    errors_ = -1;
    errorLines_.finish();
    return status;
}

}  // namespace gaugeview
