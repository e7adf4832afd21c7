// Checks the dynamic symbol table and the hash table through which the
// dynamic loader looks symbols up: every index and name it follows must
// stay inside the tables, every hash chain must end, and a symbol the loader
// calls to find its address must lie in code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/module_file/elf_load_segments.h"
#include "host/module_file/elf_string_table.h"

namespace host {

struct ElfSymbolTables {
    std::uint64_t symbols = 0;      // DT_SYMTAB
    std::uint64_t symbolCount = 0;  // from the section headers
    std::optional<std::uint64_t> gnuHash;
    std::optional<std::uint64_t> hash;
};

// Empty when the tables hold together; otherwise what is wrong. `strings`
// is the table the symbols' names lie in.
std::string symbolTableProblem(std::span<const std::uint8_t> file, const ElfLoadSegments& segments,
                               const ElfStringTable& strings, const ElfSymbolTables& tables);

}  // namespace host
