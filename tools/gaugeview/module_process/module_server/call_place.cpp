/*
 * Turns the host's call trace into a phrase for messages, treating the trace as memory the module
 * may have overwritten.
 */
#include "call_place.h"

#include <cstring>
#include <iterator>

#include "host/panel/panel.h"

namespace gaugeview {

std::string describeWhere(const host::CallTrace& trace) {
    const std::string overwritten =
        "at an unknown place (the module overwrote the host's trace of its calls)";
    switch (trace.stage) {
        case host::CallTrace::loading:
            return "while loading it";
        case host::CallTrace::unloading:
        case host::CallTrace::exiting:
            return "in the module's unloading";
        case host::CallTrace::idle:
            return "in the host, between calls into the module";
        case host::CallTrace::routine:
            break;
        default:
            // A stage outside the known values can only be stray bytes, so the other fields are
            // not read.
            return overwritten;
    }
    const int index = trace.routineIndex;
    // Checked before the index reaches the table, since a wild value would read outside it.
    if (index < 0 || index >= static_cast<int>(std::size(host::routineNames))) return overwritten;
    const char* routine = host::routineNames[index];
    std::string where = std::strcmp(routine, "mouse") == 0 ? "in a mouse callback"
                                                           : std::string("in the ") + routine + " routine";
    // Zero means no frame or element to name: frame 3 with element 0 ends at "of frame 3".
    if (trace.frame > 0) where += " of frame " + std::to_string(trace.frame);
    if (trace.element > 0)
        where += ", in the callback of element " + std::to_string(trace.element) + " (" +
                 host::kindName(trace.elementKind) + ", resource " + std::to_string(trace.elementResource) +
                 ")";
    return where;
}

}  // namespace gaugeview
