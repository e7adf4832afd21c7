// Where the host is in a module's code, kept up to date as it calls in: so
// that another process watching (in memory shared with it) can tell where a
// module that died or hangs was. Plain words, each written by the host
// alone, read whenever the watcher looks: a torn read at worst names the
// call before or after. The module can write here too (a wild pointer, a
// stray memset): the watcher keeps time on its own clock and takes every
// stage but `idle` for a call into the module, so that a trace wiped to
// zero reads as a module at work, not as a host at rest.
#pragma once

#include <cstdint>

namespace host {

struct CallTrace {
    enum Stage : std::int32_t {
        loading = 1,
        routine = 2,
        // The module's unloading: its static destructors and exit handlers
        // at the library's close.
        unloading = 3,
        // The host ends the process, the module's code behind it.
        exiting = 4,
        idle = 0x454c4449,  // "IDLE"
    };
    volatile std::int32_t stage = idle;
    volatile std::int32_t routineIndex = -1;  // into routineNames while in a routine
    volatile std::int32_t frame = 0;          // update routines called so far
    // The element whose callback runs, from 1 in tree order, its kind and
    // resource; 0 while none does.
    volatile std::int32_t element = 0;
    volatile std::int32_t elementKind = 0;
    volatile std::int32_t elementResource = 0;
    // Counts the calls begun, so that two calls of the same routine in a
    // row differ to a watcher that did not see the host between them.
    volatile std::uint32_t calls = 0;

    void begin(Stage inStage) {
        stage = inStage;
        calls = calls + 1;
    }
    // Out of any call, as after a load that failed.
    void reset() {
        stage = idle;
        routineIndex = -1;
        element = 0;
    }
};

// Closes a module's library as the stage `unloading` of a trace, if any.
template <typename Close>
void closeTraced(CallTrace* trace, Close close) {
    if (trace != nullptr) trace->begin(CallTrace::unloading);
    close();
    if (trace != nullptr) trace->reset();
}

inline constexpr const char* routineNames[] = {"query",    "install", "initialize", "update",
                                               "generate", "draw",    "kill",       "mouse"};
int routineIndexOf(const char* routine);

}  // namespace host
