// The memory a test program has in use, for tests that memory stays flat.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's count of the bytes allocated and not freed (gcc ships
// no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace support {

// In bytes: the resident set from /proc/self/status, or under
// AddressSanitizer (which keeps freed blocks aside for a while, so the
// resident set only grows) the bytes allocated.
inline long long memoryInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    ADD_FAILURE() << "no VmRSS in /proc/self/status";
    return 0;
#endif
}

// The resident set of another process, in bytes, from /proc/PID/status.
inline long long residentMemoryOf(int process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    ADD_FAILURE() << "no VmRSS in /proc/" << process << "/status";
    return 0;
}

}  // namespace support
