#include "child_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "helper_namespace.h"

namespace gaugeview {
namespace {

// More than the bench ever runs at once; a slot holds a module process's id.
constexpr int slotCount = 256;
std::atomic<pid_t> moduleProcesses[slotCount];
std::mutex registry;  // held while a process starts, ends, or strays are swept

// The children whose starters wait for them, module processes among them.
// Held while one starts or is forgotten, and while an adopted process is
// reaped, so that an id is never taken for another's.
// Never destroyed: the reaping thread waits on them until this program's
// very end.
struct OwnChildren {
    std::mutex lock;
    std::vector<pid_t> ids;
    std::condition_variable changed;
};
OwnChildren& own = *new OwnChildren;
std::mutex& ownLock = own.lock;
std::vector<pid_t>& ownChildren = own.ids;
std::condition_variable& ownChanged = own.changed;

bool isOwn(pid_t process) {
    return std::find(ownChildren.begin(), ownChildren.end(), process) != ownChildren.end();
}

void forgetOwn(pid_t process) {
    {
        const std::lock_guard<std::mutex> lock(ownLock);
        const auto known = std::find(ownChildren.begin(), ownChildren.end(), process);
        if (known != ownChildren.end()) ownChildren.erase(known);
    }
    ownChanged.notify_all();
}

// Every child of this program's threads, as /proc lists them.
std::vector<pid_t> children() {
    std::vector<pid_t> found;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return found;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
        for (pid_t child = 0; list >> child;) found.push_back(child);
    }
    closedir(tasks);
    return found;
}

// Whether an ended child is one this program adopted, to be reaped here:
// no one's own, and outside this program's process group, where whatever
// it starts by popen, system or fork stays, and which no module process or
// helper of one is in. With ownLock held.
bool adopted(pid_t child) { return !isOwn(child) && getpgid(child) != getpgrp(); }

// With ownLock held: reaps each adopted child that has ended.
void reapEndedAdopted() {
    for (const pid_t child : children()) {
        if (!adopted(child)) continue;
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG);
    }
}

// The thread that reaps what this program adopts. It waits for any child's
// end without taking it, and reaps an adopted one at once. Any other's end
// stays its starter's: while one waits to be taken, the adopted are looked
// for among the children, a few times a second.
[[noreturn]] void reapAdopted() {
    using namespace std::chrono_literals;
    for (;;) {
        siginfo_t info{};
        if (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            // No child at all: the next one comes with a module process.
            std::unique_lock<std::mutex> lock(ownLock);
            ownChanged.wait_for(lock, 200ms);
            continue;
        }
        std::unique_lock<std::mutex> lock(ownLock);
        if (adopted(info.si_pid)) {
            waitid(P_PID, static_cast<id_t>(info.si_pid), &info, WEXITED | WNOHANG);
            continue;
        }
        reapEndedAdopted();
        ownChanged.wait_for(lock, 20ms);
    }
}

// Once, before the first module process: a subreaper from then on, and the
// thread that reaps what it adopts.
void becomeSubreaper() {
    static const bool once = [] {
        // Without it, helpers that leave the group are init's.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        std::thread(reapAdopted).detach();
        return true;
    }();
    (void)once;
}

bool isModuleProcess(pid_t process) {
    for (const auto& slot : moduleProcesses)
        if (slot.load() == process) return true;
    return false;
}

void remember(pid_t process) {
    for (auto& slot : moduleProcesses) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, process)) return;
    }
}

void forget(pid_t process) {
    for (auto& slot : moduleProcesses) {
        pid_t known = process;
        if (slot.compare_exchange_strong(known, 0)) return;
    }
}

// The parent of a process this program's /proc lists.
pid_t parentOf(const char* process) {
    char path[sizeof "/proc//stat" + 256];  // a name as long as a directory entry's
    std::snprintf(path, sizeof path, "/proc/%s/stat", process);
    return parentInStat(path);
}

// Wine's own: its server and the service programs its first Windows
// program starts (services.exe, winedevice.exe, plugplay.exe, svchost.exe,
// rpcss.exe and the like), which end with the server a few seconds after
// the last Windows program. They are known by Wine's own executables and,
// for the services, by a program of Windows' own folder.
bool winesOwn(const char* process) {
    char path[64], executable[256];
    std::snprintf(path, sizeof path, "/proc/%s/exe", process);
    const ssize_t length = readlink(path, executable, sizeof executable - 1);
    if (length <= 0) return false;
    executable[length] = '\0';
    const char* name = std::strrchr(executable, '/');
    name = name != nullptr ? name + 1 : executable;
    if (std::strncmp(name, "wineserver", 10) == 0) return true;
    if (std::strncmp(name, "wine", 4) != 0) return false;
    std::snprintf(path, sizeof path, "/proc/%s/cmdline", process);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char command[64] = {};
    const ssize_t got = read(fd, command, sizeof command - 1);
    close(fd);
    constexpr char windowsFolder[] = "C:\\windows\\system32\\";
    return got > 0 && strncasecmp(command, windowsFolder, sizeof windowsFolder - 1) == 0;
}

std::vector<pid_t> strays() {
    std::vector<pid_t> found;
    DIR* folder = opendir("/proc");
    if (folder == nullptr) return found;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long process = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0') continue;
        if (parentOf(entry->d_name) != self || isModuleProcess(static_cast<pid_t>(process)) ||
            winesOwn(entry->d_name))
            continue;
        const std::lock_guard<std::mutex> lock(ownLock);
        if (!isOwn(static_cast<pid_t>(process))) found.push_back(static_cast<pid_t>(process));
    }
    closedir(folder);
    return found;
}

void reap(pid_t process, int* status) {
    while (waitpid(process, status, 0) < 0 && errno == EINTR) {
    }
}

void endStraysLocked() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Each round's dead give their own children to us: go on until none is left.
    for (std::vector<pid_t> found = strays(); !found.empty(); found = strays()) {
        for (const pid_t process : found) {
            kill(-process, SIGKILL);  // a stray that leads a group of its own takes it along
            kill(process, SIGKILL);
        }
        for (const pid_t process : found) reap(process, nullptr);
        if (std::chrono::steady_clock::now() > until) return;
    }
}

}  // namespace

pid_t startModuleProcess(const std::function<pid_t()>& start) {
    becomeSubreaper();
    const std::lock_guard<std::mutex> lock(registry);
    const pid_t process = startOwnChild(start);
    if (process > 0) remember(process);
    return process;
}

void endModuleProcess(pid_t process, int* status) {
    const std::lock_guard<std::mutex> lock(registry);
    kill(-process, SIGKILL);
    kill(process, SIGKILL);
    reap(process, status);
    forget(process);
    forgetOwn(process);
    endStraysLocked();
}

pid_t startOwnChild(const std::function<pid_t()>& start) {
    pid_t process = -1;
    {
        const std::lock_guard<std::mutex> lock(ownLock);
        process = start();
        if (process > 0) ownChildren.push_back(process);
    }
    ownChanged.notify_all();
    return process;
}

void ownChildReaped(pid_t process) { forgetOwn(process); }

void killModuleGroups() {
    for (const auto& slot : moduleProcesses)
        if (const pid_t process = slot.load(); process > 0) kill(-process, SIGKILL);
}

}  // namespace gaugeview
