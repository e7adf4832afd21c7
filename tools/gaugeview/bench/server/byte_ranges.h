// A GET's Range header: one span of the resource is answered as that span
// (206); several spans, which could repeat the resource thousands of times,
// as the whole resource once (200), an answer HTTP allows to any Range.
#pragma once

#include <cstddef>
#include <string_view>

namespace gaugeview {

struct ByteRange {
    enum class Kind { whole, span, unsatisfiable } kind = Kind::whole;
    std::size_t first = 0;  // for a span: its first and last byte
    std::size_t last = 0;
};

ByteRange rangeOf(std::string_view header, std::size_t size);

}  // namespace gaugeview
