// Prints a table of the C runtime's sprintf at the edges of rounding, one
// line a format and value: built for Windows it shows msvcrt's own, built
// natively the stand-in that the native modules link in its place.
//
//   runtime_formats OUTPUT
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "edge_values.h"
#include "frame/text_format.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: runtime_formats OUTPUT\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) return 2;
    // The gauges' own and their neighbours: other widths, precisions and flags.
    const char* const formats[] = {"%3.0f", "%03.0f",  "%3.1f",  "%2.0f:%02.0f", "%.0f", "%.1f",  "%.2f",
                                   "%5.3f", "%-4.0f|", "%+3.0f", "% 3.1f",       "%f",   "%#.0f", "%08.1f"};
    // Not-a-number and the infinities the gauges never format: msvcrt
    // spells them as digits of its own ("1.#INF", "-1.#IND").
    for (const char* format : formats)
        for (const double value : builds_agree::edgeNumbers()) {
            if (!std::isfinite(value)) continue;
            char text[1024];  // two of the largest double's 309 digits and six decimals
            runtimeSprintf(text, format, value, value);
            std::uint64_t word = 0;
            std::memcpy(&word, &value, sizeof word);
            std::fprintf(out, "%s\t%08" PRIx32 "%08" PRIx32 "\t[%s]\n", format,
                         static_cast<std::uint32_t>(word >> 32), static_cast<std::uint32_t>(word), text);
        }
    for (const char* text : builds_agree::edgeTexts) {
        char printed[64];
        runtimeSprintf(printed, "%4s|%-6s|%.2s", text, text, text);
        std::fprintf(out, "%%4s\t[%s]\n", printed);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
