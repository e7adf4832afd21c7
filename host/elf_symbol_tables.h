// Checks the dynamic symbol table and the hash table through which the
// dynamic loader looks symbols up: every index and name it follows must
// stay inside the tables, and every hash chain must end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "elf_load_segments.h"

namespace host {

struct ElfSymbolTables {
    std::uint64_t symbols = 0;      // DT_SYMTAB
    std::uint64_t symbolCount = 0;  // from the section headers
    std::uint64_t stringSize = 0;   // DT_STRSZ
    std::optional<std::uint64_t> gnuHash;
    std::optional<std::uint64_t> hash;
};

// Empty when the tables hold together; otherwise what is wrong.
std::string symbolTableProblem(std::span<const std::uint8_t> file, const ElfLoadSegments& segments,
                               const ElfSymbolTables& tables);

}  // namespace host
