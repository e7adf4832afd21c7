#include "child_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

namespace gaugeview {
namespace {

// More than the bench ever runs at once; a slot holds a module process's id.
constexpr int slotCount = 256;
std::atomic<pid_t> moduleProcesses[slotCount];
std::mutex registry;  // held while a process starts, ends, or strays are swept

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

// The parent in /proc/PID/stat: "PID (NAME) STATE PPID ...", where the name
// may hold any byte but a line's end.
pid_t parentOf(const char* process) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/stat", process);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[512];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return -1;
    text[got] = '\0';
    const char* name = std::strrchr(text, ')');
    if (name == nullptr) return -1;
    char state = 0;
    int parent = -1;
    if (std::sscanf(name + 1, " %c %d", &state, &parent) != 2) return -1;
    return parent;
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
        if (parentOf(entry->d_name) == self && !isModuleProcess(static_cast<pid_t>(process)) &&
            !winesOwn(entry->d_name))
            found.push_back(static_cast<pid_t>(process));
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
    static const bool subreaper = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    (void)subreaper;  // without it, helpers that leave the group are init's
    const std::lock_guard<std::mutex> lock(registry);
    const pid_t process = start();
    if (process > 0) remember(process);
    return process;
}

void endModuleProcess(pid_t process, int* status) {
    const std::lock_guard<std::mutex> lock(registry);
    kill(-process, SIGKILL);
    kill(process, SIGKILL);
    reap(process, status);
    forget(process);
    endStraysLocked();
}

void endStrays() {
    const std::lock_guard<std::mutex> lock(registry);
    endStraysLocked();
}

void killModuleGroups() {
    for (const auto& slot : moduleProcesses)
        if (const pid_t process = slot.load(); process > 0) kill(-process, SIGKILL);
}

}  // namespace gaugeview
