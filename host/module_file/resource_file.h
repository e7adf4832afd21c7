// Reads a compiled resource file (the .res format that a resource compiler
// writes from a resource script): the native build carries one inside each
// module, so both builds see the same pictures.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace host {

using BitmapTable = std::map<int, std::vector<std::uint8_t>>;

// Bitmap resources with integer ids, by id; for a damaged file, what is
// wrong with which entry. Any bytes may be handed in: nothing is read
// outside `resFile` and nothing is allocated beyond what it holds.
std::variant<BitmapTable, std::string> readBitmapResources(std::span<const std::uint8_t> resFile);

inline constexpr const char* resourceSectionName = ".gauge_resources";

}  // namespace host
