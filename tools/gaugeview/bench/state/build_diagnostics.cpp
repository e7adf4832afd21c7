#include "build_diagnostics.h"

#include <regex>

namespace gaugeview {
namespace {

// Colours a compiler writes when it thinks a terminal reads it.
std::string withoutColours(const std::string& line) {
    static const std::regex colour("\x1b\\[[0-9;]*[A-Za-z]");
    return std::regex_replace(line, colour, "");
}

std::string relativeTo(const std::string& file, const std::string& root) {
    if (root.empty() || file.size() <= root.size() + 1 || file.compare(0, root.size(), root) != 0 ||
        file[root.size()] != '/')
        return file;
    return file.substr(root.size() + 1);
}

int numberOf(const std::string& digits) {
    // A line number too long to be one is no line number.
    return digits.size() > 9 ? 0 : std::stoi(digits);
}

BuildError errorAt(const std::string& file, const std::string& line, const std::string& column,
                   const std::string& message, const std::string& root) {
    return {relativeTo(file, root), line.empty() ? 0 : numberOf(line), column.empty() ? 0 : numberOf(column),
            message};
}

}  // namespace

std::optional<BuildError> buildErrorOf(const std::string& raw, const std::string& root) {
    const std::string line = withoutColours(raw);
    std::smatch part;
    // gcc and clang: FILE:LINE[:COLUMN]: [fatal ]error: MESSAGE
    static const std::regex compiler(R"(^(.+?):(\d+):(?:(\d+):)? (?:fatal )?error: (.*)$)");
    if (std::regex_match(line, part, compiler)) return errorAt(part[1], part[2], part[3], part[4], root);
    // The linker, with a line where the object has its debugging information
    // ("FILE:LINE: undefined reference to ..."), else a section offset.
    static const std::regex linked(
        R"(^(?:\S*ld(?:\.\w+)?: )?(.+?):(?:(\d+)|\(\.[^)]*\)): ((?:undefined reference|multiple definition) .*)$)");
    if (std::regex_match(line, part, linked)) return errorAt(part[1], part[2], "", part[3], root);
    // The linker about no file: a library not found, or its own error.
    static const std::regex linker(
        R"(^\S*\bld(?:\.\w+)?: (?:error: )?((?:cannot find|error|undefined) .*)$)");
    if (std::regex_match(line, part, linker)) return BuildError{"", 0, 0, part[1]};
    // make with nothing to make a file from.
    static const std::regex make(R"(^\S*make(?:\[\d+\])?: \*\*\* (No rule .*)$)");
    if (std::regex_match(line, part, make)) return BuildError{"", 0, 0, part[1]};
    return std::nullopt;
}

void BuildErrorReader::read(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            take(line_);
            line_.clear();
        } else if (line_.size() < longestLine) {
            line_ += c;
        }
    }
}

void BuildErrorReader::finish() {
    if (!line_.empty()) take(line_);
    line_.clear();
}

void BuildErrorReader::take(const std::string& line) {
    std::optional<BuildError> error;
    static const std::regex cmake(R"(^CMake Error at (.+?):(\d+) \((.*)\):\s*$)");
    std::smatch part;
    if (cmakeError_) {
        // The message is the first line after, indented.
        if (line.find_first_not_of(" \t\r") == std::string::npos) return;
        cmakeError_ = false;
        if (!errors_.empty() && errors_.back().message.empty())
            errors_.back().message = line.substr(line.find_first_not_of(" \t"));
        return;
    }
    if (std::regex_match(line, part, cmake)) {
        error = BuildError{relativeTo(part[1], root_), numberOf(part[2]), 0, ""};
        cmakeError_ = errors_.size() < kept;
    } else {
        error = buildErrorOf(line, root_);
    }
    if (!error) return;
    ++count_;
    if (errors_.size() < kept) errors_.push_back(std::move(*error));
}

}  // namespace gaugeview
