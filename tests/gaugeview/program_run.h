// Runs the gaugeview program of this build and collects what it prints.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;
    std::string output;  // standard output and error together
};

// The arguments are ours (build paths and options), each quoted; the program
// reads nothing from standard input.
inline ProgramRun runGaugeview(const std::vector<std::string>& arguments) {
    std::string command = "'" GAUGEVIEW "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " 2>&1 </dev/null";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.output.append(buffer.data(), got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
