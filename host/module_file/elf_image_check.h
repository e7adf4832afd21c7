// Checks a native module file before the dynamic loader maps it: the loader
// trusts what the headers say, and a file cut short or patched makes it
// read past the file (a bus error) or follow wild offsets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace host {

struct ElfSection {
    std::string name;
    std::span<const std::uint8_t> bytes;  // empty for a section without file bytes
};

struct ElfImage {
    std::vector<ElfSection> sections;
    const ElfSection* section(const std::string& name) const;
};

// The file's sections, once the file is a 32-bit x86 little-endian ELF
// shared object whose program headers, loadable segments, dynamic section
// and section headers all lie inside it; otherwise what is wrong with it.
// Any bytes may be handed in: nothing is read outside `file`.
std::variant<ElfImage, std::string> checkElfImage(std::span<const std::uint8_t> file);

}  // namespace host
