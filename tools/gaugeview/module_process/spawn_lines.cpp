/*
 * Takes its own copy of each string, then collects pointers into them, null-terminated as
 * posix_spawn requires.
 */
#include "spawn_lines.h"

extern char** environ;

namespace gaugeview {

SpawnLines::SpawnLines(std::vector<std::string> arguments, const std::vector<std::string>& variables)
    : arguments_(std::move(arguments)), variables_(variables) {
    for (char** variable = environ; *variable != nullptr; ++variable) variables_.emplace_back(*variable);
    // Both string vectors are complete by now; growing one later could leave these pointers
    // dangling.
    for (std::string& argument : arguments_) argv_.push_back(argument.data());
    for (std::string& variable : variables_) envp_.push_back(variable.data());
    argv_.push_back(nullptr);
    envp_.push_back(nullptr);
}

}  // namespace gaugeview
