// In a build that counts coverage, a process that ends without running
// exit's handlers (by _exit, or killed) writes gcov's counters first: the
// one-shot's child before its _exit, the tool before it kills a module
// process that did not end by itself.
#pragma once

#if defined(GAUGE_COVERAGE)
extern "C" void __gcov_dump(void);
#endif

namespace gaugeview {

inline constexpr bool countsCoverage =
#if defined(GAUGE_COVERAGE)
    true;
#else
    false;
#endif

inline void writeCoverageCounters() {
#if defined(GAUGE_COVERAGE)
    __gcov_dump();
#endif
}

}  // namespace gaugeview
