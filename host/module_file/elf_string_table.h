// The dynamic string table of a native module file, as the dynamic loader
// reads names from it: by an offset from DT_STRTAB, each name ended by a NUL
// byte before DT_STRSZ.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/module_file/elf_load_segments.h"

namespace host {

class ElfStringTable {
public:
    // `address` and `size` as DT_STRTAB and DT_STRSZ give them.
    ElfStringTable(std::span<const std::uint8_t> file, const ElfLoadSegments& segments, std::uint64_t address,
                   std::uint64_t size);

    // The name at `offset`; nothing when it starts at or past the table's
    // end or runs past it without its NUL byte.
    std::optional<std::string_view> at(std::uint64_t offset) const;
    std::uint64_t size() const { return size_; }

    // Empty when at() finds a name at `offset`; otherwise where it lies, for
    // a message: "at OFFSET, outside its string table (DT_STRSZ SIZE)".
    std::string nameProblem(std::uint64_t offset) const;

private:
    std::span<const std::uint8_t> bytes_;  // empty when the table holds no file bytes
    std::uint64_t size_;
};

}  // namespace host
