// A module's 8-bit picture as the rows of pixels that cover: its colours
// packed as a canvas holds them, and per row the runs of pixels that are
// not pure black, so that drawing it copies those runs and skips the rest.
#pragma once

#include <cstdint>
#include <vector>

#include "host/loaded_module/picture.h"

namespace host {

struct PictureRuns {
    struct Run {
        int x0 = 0;  // the first covering column
        int x1 = 0;  // one past the last
    };

    int width = 0;
    int height = 0;
    // 0x00RRGGBB per pixel, rows top-down; 0 exactly where the picture is
    // pure black, which lets what lies beneath show through.
    std::vector<std::uint32_t> colours;
    std::vector<Run> runs;
    std::vector<std::size_t> rowStarts;  // row y's runs are [rowStarts[y], rowStarts[y + 1])
    // The smallest rectangle that holds every covering pixel; empty (x1 <=
    // x0) when none covers. A needle's picture is mostly transparent.
    int coveredX0 = 0, coveredY0 = 0, coveredX1 = 0, coveredY1 = 0;
    const std::uint32_t* row(int y) const { return colours.data() + static_cast<std::size_t>(y) * width; }
};

PictureRuns runsOf(const Picture& picture);

}  // namespace host
