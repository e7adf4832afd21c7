// Where the host is in a module's code, kept up to date as it calls in: so
// that another process watching (in memory shared with it) can tell where a
// module that died or hangs was, and how long the present call has run.
// Plain words, each written by the host alone, read whenever the watcher
// looks: a torn read at worst names the call before or after.
#pragma once

#include <cstdint>

namespace host {

struct CallTrace {
    enum Stage : std::int32_t { idle, loading, routine };
    volatile std::int32_t stage = idle;
    volatile std::int32_t routineIndex = -1;  // into routineNames while in a routine
    volatile std::int32_t frame = 0;          // update routines called so far
    // The element whose callback runs, from 1 in tree order, its kind and
    // resource; 0 while none does.
    volatile std::int32_t element = 0;
    volatile std::int32_t elementKind = 0;
    volatile std::int32_t elementResource = 0;
    // Milliseconds of the monotonic clock, plus 1, when the present call into
    // the module began; 0 while no call runs.
    volatile std::int64_t callStartedMs = 0;

    // Out of any call, as after a load that failed.
    void reset() {
        stage = idle;
        routineIndex = -1;
        element = 0;
        callStartedMs = 0;
    }
};

inline constexpr const char* routineNames[] = {"query",    "install", "initialize", "update",
                                               "generate", "draw",    "kill",       "mouse"};
int routineIndexOf(const char* routine);

// The monotonic clock in milliseconds, plus 1, never 0.
std::int64_t traceClockMs();

}  // namespace host
