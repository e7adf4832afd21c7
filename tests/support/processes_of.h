// The processes of a module file: every process that has it mapped, its
// module process and the helpers forked from it, wherever they went (found
// through /proc, since a helper may leave the process group and session).
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace processes_of {

inline std::vector<pid_t> mapping(const std::string& file) {
    const std::string path = std::filesystem::canonical(file).string();
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream maps(entry.path() / "maps");
        for (std::string line; std::getline(maps, line);)
            if (line.size() >= path.size() &&
                line.compare(line.size() - path.size(), path.size(), path) == 0) {
                found.push_back(static_cast<pid_t>(std::stol(name)));
                break;
            }
    }
    return found;
}

// Those still there after up to `wait`: a process killed a moment ago may
// not have been reaped yet.
inline std::vector<pid_t> left(const std::string& file,
                               std::chrono::milliseconds wait = std::chrono::milliseconds(2000)) {
    const auto until = std::chrono::steady_clock::now() + wait;
    std::vector<pid_t> found = mapping(file);
    while (!found.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        found = mapping(file);
    }
    return found;
}

// A test's cleanup, whatever the code under test left.
inline void killAll(const std::string& file) {
    for (const pid_t process : mapping(file)) kill(process, SIGKILL);
}

// The same for processes that fork on faster than they are found: each
// one's process group goes at once, unless it is this program's own; all
// but `spared`.
inline void killAllAndTheirGroups(const std::string& file, pid_t spared = -1) {
    const auto others = [&] {
        std::vector<pid_t> found = mapping(file);
        std::erase(found, spared);
        return found;
    };
    for (int round = 0; round < 100 && !others().empty(); ++round)
        for (const pid_t process : others()) {
            const pid_t group = getpgid(process);
            if (group > 0 && group != getpgrp()) kill(-group, SIGKILL);
            kill(process, SIGKILL);
        }
}

}  // namespace processes_of
