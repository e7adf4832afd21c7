/*
 * Follows the dynamic section of a 32-bit ELF image to its first version need and stores its first
 * version's name offset as its file name. Both offsets count from the same string table, so one
 * word changes and nothing moves.
 */
#include "loader_damage.h"

#include <elf.h>

#include <cstddef>

#include "elf_damage.h"

namespace loader_damage {

NeedOfAnotherFile versionNeedOfAnotherFile(module_copies::Bytes file) {
    const elf_damage::Layout layout(file);
    const std::size_t need = layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_VERNEED));
    const std::size_t aux = need + module_copies::read32(file, need + offsetof(Elf32_Verneed, vn_aux));
    const std::uint32_t versionName = module_copies::read32(file, aux + offsetof(Elf32_Vernaux, vna_name));
    module_copies::write32(file, need + offsetof(Elf32_Verneed, vn_file), versionName);
    const std::size_t strings = layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_STRTAB));
    // Copied out as text before the return moves the bytes away.
    std::string named(reinterpret_cast<const char*>(&file.at(strings + versionName)));
    return {std::move(file), std::move(named)};
}

}  // namespace loader_damage
