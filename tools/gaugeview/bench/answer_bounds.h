// What the bench takes of one answer of a module's process, checked before
// a message is read whole and before it is parsed, so that whatever the
// process sends, the bench's memory for an answer stays within a bound of
// its own. Each is far more than any module's answer holds: the largest the
// gauges send, seen with the outside view and twelve thousand clicks since
// the load, are a head of 70 bytes, a picture of 325 × 419 pixels and a
// state of 64 KiB and 38,000 values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gaugeview {

// A message's bound: its bytes, and its values (every number, text, key,
// list and map), which bound what it takes once parsed, however few bytes
// each of them took.
struct AnswerBound {
    const char* what;  // "the bench takes of WHAT"
    std::uint32_t bytes;
    std::size_t values;
};

// The message that says whether a picture follows, and where it lies.
inline constexpr AnswerBound pictureHeadBound{"a picture's head", 4u << 10, 64};
// The state: the tree's elements, the mouse areas, the values, the clicks.
// At this bound the parsed state takes at most about 25 MiB, whatever its
// values are.
inline constexpr AnswerBound stateBound{"a module's state", 2u << 20, 250'000};
// A picture: a side as long as the host's outside view may grow (4,096
// pixels around the background), and 16 MiB of pixels at most, which
// bounds each band of them.
inline constexpr int widestPicture = 16384;
inline constexpr std::uint32_t mostPicturePixels = 4u << 20;

}  // namespace gaugeview
