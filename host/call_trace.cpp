/*
 * Finds a routine's place in the trace's name table, -1 for an unknown name, and reads the steady
 * clock plus one millisecond, keeping 0 free for "no call".
 */
#include "call_trace.h"

#include <chrono>
#include <cstring>
#include <iterator>

namespace host {

int routineIndexOf(const char* routine) {
    for (int i = 0; i < static_cast<int>(std::size(routineNames)); ++i)
        if (std::strcmp(routineNames[i], routine) == 0) return i;
    return -1;
}

std::int64_t traceClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

}  // namespace host
