// The module's own process on the bench: gaugeview started with
// --module-process reads the bench's commands on one socket and answers
// each with the module's state, a new picture after it when there is one.
#pragma once

namespace gaugeview {

inline constexpr const char* moduleProcessOption = "--module-process";
// The descriptors the bench gives the process: the socket, the call trace.
inline constexpr int moduleSocketFd = 3;
inline constexpr int moduleTraceFd = 4;

// Serves commands until the bench closes the socket; returns the exit status.
int runModuleProcess();

}  // namespace gaugeview
