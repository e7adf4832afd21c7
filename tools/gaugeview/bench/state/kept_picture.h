// A kept picture as a PNG file that says where it lies: the gauge point of
// its top-left corner (negative in the outside view) in an oFFs chunk, in
// pixels, which viewers ignore and the bench reads back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/drawing/canvas.h"

namespace gaugeview {

// The most pixels a kept picture read back may have.
inline constexpr std::uint64_t largestKeptPicture = 32u << 20;

std::vector<std::uint8_t> keptPicturePng(const host::Canvas& picture);
// Nothing, with the problem, for bytes that are no such PNG or a picture
// beyond largestKeptPicture.
std::optional<host::Canvas> readKeptPicture(const std::vector<std::uint8_t>& bytes, std::string& problem);

}  // namespace gaugeview
