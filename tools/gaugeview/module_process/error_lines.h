// A module process's error output passed on line by line, in bounded
// pieces: a line longer than `longestLine` goes on cut, with a note, and
// what follows it up to its end is dropped, so that memory stays flat and
// no byte is looked at twice whatever the module writes. The dynamic
// loader's failure is kept as the module's problem rather than passed on.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace gaugeview {

class ErrorLines {
public:
    static constexpr std::size_t longestLine = 4096;

    // Lines go to `out`, by default to our own error output.
    explicit ErrorLines(std::function<void(const std::string&)> out = {});
    void add(const char* bytes, std::size_t size);
    // The last line, had it no newline.
    void finish();
    const std::string& loaderMessage() const { return loaderMessage_; }

private:
    void line(const std::string& text);
    std::function<void(const std::string&)> out_;
    std::string pending_;
    bool dropping_ = false;  // the rest of a line that was cut
    std::string loaderMessage_;
};

}  // namespace gaugeview
