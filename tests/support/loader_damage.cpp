/*
 * Patches its own by-value copy of the bytes, so the caller's good file stays as it was.
 */
#include "loader_damage.h"

#include <elf.h>

#include <cstddef>

#include "elf_damage.h"

namespace loader_damage {

module_copies::Bytes versionNeedOfAnotherFile(module_copies::Bytes file) {
    const elf_damage::Layout layout(file);
    const std::size_t need = layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_VERNEED));
    // vn_aux counts from the start of this version need record, not from the file's start.
    const std::size_t aux = need + module_copies::read32(file, need + offsetof(Elf32_Verneed, vn_aux));
    module_copies::write32(file, need + offsetof(Elf32_Verneed, vn_file),
                           module_copies::read32(file, aux + offsetof(Elf32_Vernaux, vna_name)));
    return file;
}

}  // namespace loader_damage
