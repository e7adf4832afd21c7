/*
 * Prints a percentage line that overwrites itself through a carriage return; update redraws it
 * only when the whole percent changes, and finish erases it only if something was printed.
 */
#include "progress_line.h"

#include <unistd.h>

namespace gaugeview {

ProgressLine::ProgressLine(std::FILE* stream, std::string what, int total, bool wanted, bool always)
    : stream_(stream),
      what_(std::move(what)),
      total_(total),
      shown_(wanted && (always || isatty(fileno(stream)) == 1)) {}

void ProgressLine::update(int done) {
    if (!shown_ || total_ <= 0) return;
    // 100LL keeps the product from overflowing int; 1 of 300 gives 0, still unlike the initial -1.
    const int percent = static_cast<int>(100LL * done / total_);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    std::fprintf(stream_, "\r%s: frame %d of %d (%d%%)", what_.c_str(), done, total_, percent);
    std::fflush(stream_);
}

void ProgressLine::finish() {
    if (!shown_ || lastPercent_ < 0) return;
    std::fprintf(stream_, "\r\033[K");  // clear the line for the summary that follows
    std::fflush(stream_);
}

}  // namespace gaugeview
