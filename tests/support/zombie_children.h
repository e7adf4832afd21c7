// This process's children that have ended and wait to be reaped, found
// through /proc.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace zombie_children {

inline int count() {
    const pid_t self = getpid();
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        // "PID (NAME) STATE PPID ...": the name may hold any byte but a line's end.
        const auto name = text.rfind(')');
        if (name == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(text.c_str() + name + 1, " %c %d", &state, &parent) == 2 && parent == self &&
            state == 'Z')
            ++found;
    }
    return found;
}

// The most seen at once over `span`, looking again and again.
inline int most(std::chrono::milliseconds span) {
    int seen = 0;
    for (const auto until = std::chrono::steady_clock::now() + span;
         std::chrono::steady_clock::now() < until;)
        seen = std::max(seen, count());
    return seen;
}

// Those still there after up to `wait`: one that ended a moment ago may
// not have been reaped yet.
inline int left(std::chrono::milliseconds wait = std::chrono::milliseconds(2000)) {
    const auto until = std::chrono::steady_clock::now() + wait;
    int found = count();
    while (found > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        found = count();
    }
    return found;
}

}  // namespace zombie_children
