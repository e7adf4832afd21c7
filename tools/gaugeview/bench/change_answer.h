// A change answered in one piece: what changed in the state and the new
// pictures, so that the page shows the change without asking again. The
// bytes are a 32-bit big-endian length, that many bytes of JSON (the head),
// then each picture's PNG in the order the head's "pictures" lists them,
// each as many bytes as its "bytes" says.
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

// The head gets "pictures": [{"module", "serial", "scale", "bytes"}, ...].
std::string changeAnswer(nlohmann::json head, const std::vector<AnswerPicture>& pictures);

}  // namespace gaugeview
