/*
 * Packs a picture's colours row by row and records where each row is not black, with the rectangle
 * around all such pixels. Rows are walked from the top, so the runs lie in row order and two
 * neighbouring row starts enclose one row's runs.
 */
#include "host/drawing/picture_runs.h"

#include <algorithm>

#include "host/drawing/canvas.h"

namespace host {

PictureRuns runsOf(const Picture& picture) {
    PictureRuns runs;
    runs.width = picture.width;
    runs.height = picture.height;
    runs.colours.resize(static_cast<std::size_t>(picture.width) * picture.height);
    runs.rowStarts.reserve(static_cast<std::size_t>(picture.height) + 1);
    for (int y = 0; y < picture.height; ++y) {
        runs.rowStarts.push_back(runs.runs.size());
        std::uint32_t* row = runs.colours.data() + static_cast<std::size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) row[x] = packColour(picture.at(x, y));
        // A row of 0 0 7 7 0 7 gives the runs {2, 4} and {5, 6}; black at the end leaves x equal
        // to start and adds none.
        for (int x = 0; x < picture.width;) {
            while (x < picture.width && row[x] == 0) ++x;
            const int start = x;
            while (x < picture.width && row[x] != 0) ++x;
            if (x == start) continue;
            // The first run sets the rectangle, since its zero corner would otherwise pull the
            // minimum to column 0.
            if (runs.coveredX1 <= runs.coveredX0) {
                runs.coveredX0 = start;
                runs.coveredY0 = y;
                runs.coveredX1 = x;
            }
            runs.coveredX0 = std::min(runs.coveredX0, start);
            runs.coveredX1 = std::max(runs.coveredX1, x);
            runs.coveredY1 = y + 1;
            runs.runs.push_back({start, x});
        }
    }
    // The closing entry ends the last row's runs: 3 rows give 4 entries.
    runs.rowStarts.push_back(runs.runs.size());
    return runs;
}

}  // namespace host
