/*
 * Finds a routine's index in the shared name list by exact comparison, -1 when absent.
 */
#include "host/loaded_module/call_trace.h"

#include <cstring>
#include <iterator>

namespace host {

int routineIndexOf(const char* routine) {
    for (int i = 0; i < static_cast<int>(std::size(routineNames)); ++i)
        if (std::strcmp(routineNames[i], routine) == 0) return i;
    return -1;
}

}  // namespace host
