// A change answered as it happens: what changed in the state and the new
// pictures, so that the page shows the change without asking again. The
// answer is a series of parts, each a 32-bit big-endian length, that many
// bytes of JSON (the part's head), then as many bytes as the head's "bytes"
// says. A picture's part ({"picture": {"module", "serial", "scale"}}, its
// PNG after the head) goes as soon as its module has drawn it; the last part
// is the head of the change: what changed ("changes"), the pictures the
// answer brought ("pictures": [{"module", "serial", "scale", "bytes"}]), or
// "error" for a change that failed after the answer began.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace gaugeview {

inline constexpr const char* changeAnswerType = "application/vnd.gaugeview.changes";

struct AnswerPicture {
    std::size_t module = 0;
    int serial = 0;
    int scale = 1;
    const std::vector<std::uint8_t>* png = nullptr;
};

// One picture's part.
std::string picturePart(const AnswerPicture& picture);

// The last part: the head, given "pictures" listing those sent before it.
std::string lastPart(nlohmann::json head, const std::vector<AnswerPicture>& sent);

// A whole answer at once: each picture's part, then the last.
std::string changeAnswer(nlohmann::json head, const std::vector<AnswerPicture>& pictures);

}  // namespace gaugeview
