// What a failed build said, line by line as its output comes: each error
// of the compiler (gcc's and clang's "FILE:LINE:COLUMN: error: MESSAGE"),
// of the linker (an undefined reference, a library not found), of CMake
// and of make, with the file and line where the tool names them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace gaugeview {

struct BuildError {
    std::string file;  // relative to the source root where it lies in it; empty if none is named
    int line = 0;      // 0: none named
    int column = 0;
    std::string message;
};

// One error of a line of a build's output, if it says one. Paths under
// `root` come back relative to it.
std::optional<BuildError> buildErrorOf(const std::string& line, const std::string& root);

// A build's errors as its output comes, in pieces of any size: every one
// counted, the first `kept` kept.
class BuildErrorReader {
public:
    static constexpr std::size_t kept = 100;
    static constexpr std::size_t longestLine = 4096;  // the rest of a longer line is not read

    explicit BuildErrorReader(std::string root) : root_(std::move(root)) {}
    void read(const char* bytes, std::size_t size);
    // The last line, which no line end followed.
    void finish();
    const std::vector<BuildError>& errors() const { return errors_; }
    std::size_t count() const { return count_; }

private:
    void take(const std::string& line);

    std::string root_;
    std::string line_;
    bool cmakeError_ = false;  // "CMake Error at FILE:LINE": its message on the next lines
    std::vector<BuildError> errors_;
    std::size_t count_ = 0;
};

}  // namespace gaugeview
