// The memory a test program has in use, for tests that memory stays flat.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's count of the bytes allocated and not freed, and its
// hooks on every allocation (gcc ships no header for them).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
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

#if defined(__SANITIZE_ADDRESS__)
inline std::atomic<std::size_t> mostAllocated{0};

inline void noteAllocation(const volatile void*, std::size_t) {
    const std::size_t now = __sanitizer_get_current_allocated_bytes();
    std::size_t most = mostAllocated.load(std::memory_order_relaxed);
    while (now > most && !mostAllocated.compare_exchange_weak(most, now, std::memory_order_relaxed)) {
    }
}

inline void noteFree(const volatile void*) {}
#endif

// From now on peakMemoryInUse() counts from what is in use now.
inline void resetPeakMemory() {
#if defined(__SANITIZE_ADDRESS__)
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree) != 0;
    EXPECT_TRUE(hooked) << "no allocation hooks";
    mostAllocated = __sanitizer_get_current_allocated_bytes();
#else
    // 5: the peak resident set starts again from the resident set.
    std::ofstream("/proc/self/clear_refs") << "5";
#endif
}

// The most memory in use since resetPeakMemory(), as memoryInUse() counts
// it: the peak of the resident set (VmHWM), or under AddressSanitizer the
// most bytes allocated at once.
inline long long peakMemoryInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(std::max(mostAllocated.load(), __sanitizer_get_current_allocated_bytes()));
#else
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    ADD_FAILURE() << "no VmHWM in /proc/self/status";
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
