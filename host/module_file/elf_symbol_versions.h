// Checks the symbol version tables of a native module as the dynamic loader
// follows them: the version needs (DT_VERNEED) and definitions (DT_VERDEF)
// are chains of records linked by offsets, each name an offset into the
// string table, and each symbol's entry in DT_VERSYM an index into what the
// chains give. The loader follows all of it unchecked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/module_file/elf_load_segments.h"
#include "host/module_file/elf_string_table.h"

namespace host {

struct ElfVersionTables {
    std::optional<std::uint64_t> versym;                 // DT_VERSYM
    std::optional<std::uint64_t> verneed, verneedCount;  // DT_VERNEED, DT_VERNEEDNUM
    std::optional<std::uint64_t> verdef, verdefCount;    // DT_VERDEF, DT_VERDEFNUM
    std::optional<std::uint64_t> symbolCount;            // from the section headers
    std::vector<std::string_view> needed;                // the DT_NEEDED libraries
};

// Empty when the tables hold together; otherwise what is wrong.
std::string symbolVersionProblem(std::span<const std::uint8_t> file, const ElfLoadSegments& segments,
                                 const ElfStringTable& strings, const ElfVersionTables& tables);

}  // namespace host
