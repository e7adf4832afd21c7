// A warning of the host's or the drawing's about one module on the bench,
// as its card shows it: how often it came, and with which drawing last.
#pragma once

#include <cstddef>
#include <string>

namespace gaugeview {

struct BenchWarning {
    std::string text;
    int count = 0;
    int serial = 0;  // the drawing it last came with
};

// Distinct warnings kept per module; a gauge that writes past a buffer at
// every update repeats one text, and counts it.
inline constexpr std::size_t benchWarningLimit = 100;

}  // namespace gaugeview
