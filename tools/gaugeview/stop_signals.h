// The signals that end this program, caught while a module's process runs:
// the handler ends every module process's group at once, and the program
// ends its processes and then itself by the signal it caught.
#pragma once

#include <signal.h>

#include <iterator>

#include "child_processes.h"

namespace gaugeview {

class StopSignals {
public:
    StopSignals();  // installs the handler
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal caught, or 0.
    static int caught();
    // Ends this program by the signal it caught, as it would have ended.
    [[noreturn]] static void endAsSignalled();

private:
    struct sigaction previous_[std::size(programStopSignals)];
};

}  // namespace gaugeview
