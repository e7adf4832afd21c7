/*
 * Parses a Range header by elimination: what is not one well-formed span of bytes falls back to
 * the whole resource, and a span that starts past the end is unsatisfiable.
 */
#include "byte_ranges.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace gaugeview {
namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Digits only; a number too large for the size is the size's limit.
std::optional<std::size_t> number(std::string_view digits) {
    // Nothing is returned for an empty side as well as for a malformed one; rangeOf looks at the
    // text again where the two differ.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) return static_cast<std::size_t>(-1);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

ByteRange rangeOf(std::string_view header, std::size_t size) {
    const ByteRange whole;
    header = trimmed(header);
    if (header.substr(0, 6) != "bytes=") return whole;  // a unit the bench does not know
    const std::string_view asked = trimmed(header.substr(6));
    if (asked.find(',') != std::string_view::npos) return whole;
    const std::size_t dash = asked.find('-');
    if (dash == std::string_view::npos) return whole;
    const auto from = number(trimmed(asked.substr(0, dash)));
    const auto to = number(trimmed(asked.substr(dash + 1)));
    if (!from && !to) return whole;
    if (!from) {  // the last N bytes
        if (*to == 0 || size == 0) return {ByteRange::Kind::unsatisfiable};
        // With a size of 1000, "-200" gives 800 to 999; "-5000" is cut to the size and gives 0 to
        // 999.
        return {ByteRange::Kind::span, size - std::min(*to, size), size - 1};
    }
    // "5-" runs to the end, while "5-x" is no range at all.
    if (!trimmed(asked.substr(dash + 1)).empty() && !to) return whole;  // malformed: ignored
    if (to && *to < *from) return whole;
    // This also catches a size of 0, so size - 1 below cannot wrap around.
    if (*from >= size) return {ByteRange::Kind::unsatisfiable};
    return {ByteRange::Kind::span, *from, to ? std::min(*to, size - 1) : size - 1};
}

}  // namespace gaugeview
