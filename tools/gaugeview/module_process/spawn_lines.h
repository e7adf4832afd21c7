// A program's arguments and environment as posix_spawn takes them: the
// given variables first, then this program's own.
#pragma once

#include <string>
#include <vector>

namespace gaugeview {

class SpawnLines {
public:
    SpawnLines(std::vector<std::string> arguments, const std::vector<std::string>& variables);
    SpawnLines(const SpawnLines&) = delete;
    SpawnLines& operator=(const SpawnLines&) = delete;
    char* const* argv() { return argv_.data(); }
    char* const* envp() { return envp_.data(); }
    const char* program() const { return arguments_.front().c_str(); }

private:
    std::vector<std::string> arguments_, variables_;
    std::vector<char*> argv_, envp_;
};

}  // namespace gaugeview
