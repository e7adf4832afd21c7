/*
 * Splits a stream of bytes that arrives in arbitrary pieces into lines. pending_ carries an
 * unfinished line from one add to the next, and finish must be called after the last piece to pass
 * on what remains.
 */
#include "error_lines.h"

#include <cstdio>
#include <cstring>

namespace gaugeview {
namespace {

// The loader's own words when it gives up on a file, which end its process.
constexpr const char* loaderFailure = "Inconsistency detected by ld.so: ";

}  // namespace

ErrorLines::ErrorLines(std::function<void(const std::string&)> out) : out_(std::move(out)) {
    if (!out_) out_ = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
}

void ErrorLines::add(const char* bytes, std::size_t size) {
    const char* const end = bytes + size;
    while (bytes < end) {
        const char* newline = static_cast<const char*>(std::memchr(bytes, '\n', end - bytes));
        const char* const stop = newline ? newline : end;
        if (!dropping_) {
            const std::size_t room = longestLine - pending_.size();
            const std::size_t taken = std::min<std::size_t>(room, stop - bytes);
            pending_.append(bytes, taken);
            // A line of exactly 4096 bytes goes on whole; only a further byte before the newline
            // cuts it, even if that byte comes in a later call.
            if (pending_.size() == longestLine && bytes + taken < stop) {
                line(pending_ + " [cut: the line goes on past " + std::to_string(longestLine) + " bytes]");
                pending_.clear();
                dropping_ = true;
            }
        }
        if (newline == nullptr) return;
        if (!dropping_) line(pending_);
        pending_.clear();
        dropping_ = false;
        bytes = newline + 1;
    }
}

void ErrorLines::finish() {
    if (!pending_.empty()) line(pending_);
    pending_.clear();
    dropping_ = false;
}

void ErrorLines::line(const std::string& text) {
    // Only the first such message is kept, without its prefix; once one is held, later ones are
    // passed on like other lines.
    if (text.compare(0, std::strlen(loaderFailure), loaderFailure) == 0 && loaderMessage_.empty()) {
        loaderMessage_ = text.substr(std::strlen(loaderFailure));
        return;
    }
    out_(text);
}

}  // namespace gaugeview
