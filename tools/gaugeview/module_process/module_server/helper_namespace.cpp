#include "helper_namespace.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace gaugeview {
namespace {

bool writeAll(const char* path, const char* text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const auto length = static_cast<ssize_t>(std::strlen(text));
    const bool written = write(fd, text, static_cast<std::size_t>(length)) == length;
    close(fd);
    return written;
}

// The user's own ids, the same inside as outside, so that files and Wine's
// prefix are the user's as before.
void mapOwnIds(uid_t uid, gid_t gid) {
    char line[64];
    std::snprintf(line, sizeof line, "%u %u 1\n", static_cast<unsigned>(uid), static_cast<unsigned>(uid));
    writeAll("/proc/self/uid_map", line);
    // An unprivileged process maps its group only with setgroups refused.
    writeAll("/proc/self/setgroups", "deny");
    std::snprintf(line, sizeof line, "%u %u 1\n", static_cast<unsigned>(gid), static_cast<unsigned>(gid));
    writeAll("/proc/self/gid_map", line);
}

// What the new user namespace granted is none of the module's business.
void dropCapabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    syscall(SYS_capset, &header, none);
}

// The namespace's first process: killed with the module process, which
// takes every other process of the namespace along; until then it reaps
// the helpers that end, which are its own once their parent has gone.
[[noreturn]] void keepNamespace(pid_t moduleProcess) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Ended before the line above; a /proc that cannot tell (an emulator's
    // own) leaves it to the parent-death signal.
    if (const pid_t parent = parentInStat("/proc/self/stat"); parent > 0 && parent != moduleProcess) _exit(0);
    close_range(0, ~0U, 0);  // none of the module process's channels stays open here
    signal(SIGCHLD, SIG_DFL);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    sigset_t childEnded;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    for (;;) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        siginfo_t info;
        sigwaitinfo(&childEnded, &info);
    }
}

}  // namespace

pid_t parentInStat(const char* statPath) {
    const int fd = open(statPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[512];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return -1;
    text[got] = '\0';
    // "PID (NAME) STATE PPID ...": the name may hold any byte but a line's end.
    const char* at = std::strrchr(text, ')');
    if (at == nullptr || at[1] != ' ' || at[2] == '\0' || at[3] != ' ') return -1;
    pid_t parent = 0;
    for (at += 4; *at >= '0' && *at <= '9'; ++at) parent = parent * 10 + (*at - '0');
    return parent;
}

bool keepHelpersInOwnNamespace() {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    const pid_t self = getpid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) return false;
    mapOwnIds(uid, gid);
    dropCapabilities();
    // The first process started from here on is the namespace's first.
    const pid_t keeper = fork();
    if (keeper == 0) keepNamespace(self);
    return keeper > 0;
}

}  // namespace gaugeview
