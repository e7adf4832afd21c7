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

// Bitmap resources with integer ids, by id; an error text for a damaged file.
std::variant<BitmapTable, std::string> readBitmapResources(std::span<const std::uint8_t> resFile);

// The contents of the named section of a 32-bit ELF file; an error text if
// the file is no such ELF file or has no such section.
std::variant<std::vector<std::uint8_t>, std::string> readElfSection(const std::string& path,
                                                                    const std::string& section);

inline constexpr const char* resourceSectionName = ".gauge_resources";

}  // namespace host
