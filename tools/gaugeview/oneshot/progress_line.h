// A progress line for long renders: rewritten in place on a terminal,
// silent when the output goes to a file or a pipe unless asked for always
// (for a program that reads it and shows it its own way).
#pragma once

#include <cstdio>
#include <string>

namespace gaugeview {

class ProgressLine {
public:
    ProgressLine(std::FILE* stream, std::string what, int total, bool wanted, bool always = false);
    void update(int done);
    void finish();

private:
    std::FILE* stream_;
    std::string what_;
    int total_;
    bool shown_;
    int lastPercent_ = -1;
};

}  // namespace gaugeview
