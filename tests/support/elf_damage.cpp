/*
 * Damages a good 32-bit ELF module in chosen ways and gives the refusal text expected for each.
 * Layout reads the undamaged file once and keeps copies of its headers and resource entries. The
 * patches use it to find the bytes to overwrite in the file they are handed, and build their text
 * from the same numbers. Dynamic entries are not kept but searched for in the file passed in, so a
 * patch that changes an entry's tag has to look up its number first. cutLengths and cutProblem do
 * the same for files cut short.
 */
#include "elf_damage.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace elf_damage {
namespace {

using module_copies::read32;
using module_copies::write32;

// Copies the bytes out instead of casting a pointer, since a record may lie at an unaligned
// offset. A file that ends inside the record throws.
template <typename Record>
Record recordAt(const Bytes& file, std::size_t at) {
    if (at + sizeof(Record) > file.size()) throw std::runtime_error("the good module file is too short");
    Record record;
    std::memcpy(&record, file.data() + at, sizeof record);
    return record;
}

// Each patch changes the file in place and returns the expected text. The Layout must come from
// the file before the damage. Numbers of segments, entries, relocations and resources in the texts
// count from 1, while indexes into Layout count from 0; symbols, sections and hash buckets keep
// their ELF numbers from 0. Some texts stop in mid-sentence and give only part of the refusal.
const FieldPatch fieldPatchTable[] = {
    {"elf-class",
     [](Bytes& file, const Layout&) {
         file[EI_CLASS] = ELFCLASS64;
         return "not a loadable module: it is no 32-bit ELF file";
     }},
    {"byte-order",
     [](Bytes& file, const Layout&) {
         file[EI_DATA] = ELFDATA2MSB;
         return "not a loadable module: it is no little-endian ELF file";
     }},
    {"elf-type",
     [](Bytes& file, const Layout&) {
         // The type is a 16-bit little-endian field. Writing its low byte is enough, because the
         // high byte of a shared object's type (3) is already 0.
         file[offsetof(Elf32_Ehdr, e_type)] = ET_EXEC;
         return "not a loadable module: it is no shared object (ELF type 2)";
     }},
    {"machine",
     [](Bytes& file, const Layout&) {
         // 62 fits in the low byte, and the high byte is 0 for 32-bit x86 (3) as well.
         file[offsetof(Elf32_Ehdr, e_machine)] = EM_X86_64;
         return "not a loadable module: it is built for machine 62, not for 32-bit x86";
     }},
    {"program-headers-offset",
     [](Bytes& file, const Layout& layout) {
         // So near the top of the 32-bit range that an end computed in 32 bits would wrap: with a
         // single header of 32 bytes it would be 16, which looks like a place inside the file.
         write32(file, offsetof(Elf32_Ehdr, e_phoff), 0xFFFFFFF0);
         return "its program headers (" + std::to_string(layout.segments.size() * sizeof(Elf32_Phdr)) +
                " bytes at byte 4294967280) run past the end of the file";
     }},
    {"segment-offset",
     [](Bytes& file, const Layout& layout) {
         // The first load segment is the one changed, hence "load segment 1" in the text, whatever
         // its index among the program headers is.
         write32(file, layout.programHeaderAt(layout.programHeader(PT_LOAD)) + offsetof(Elf32_Phdr, p_offset),
                 0xFFFFF000);
         return "load segment 1 (" + std::to_string(layout.segments[layout.programHeader(PT_LOAD)].p_filesz) +
                " bytes at byte 4294963200) runs past the end of the file";
     }},
    {"segment-file-size",
     [](Bytes& file, const Layout& layout) {
         // Only the file size grows; the memory size stays, so the segment claims more file bytes
         // than it has memory for.
         write32(file, layout.programHeaderAt(layout.programHeader(PT_LOAD)) + offsetof(Elf32_Phdr, p_filesz),
                 0xFFFFFFF0);
         return "load segment 1 has more file bytes than memory";
     }},
    {"segment-address",
     [](Bytes& file, const Layout& layout) {
         // This leaves 256 bytes below 4 GiB, so a segment larger than that passes the end of the
         // address space.
         write32(file, layout.programHeaderAt(layout.programHeader(PT_LOAD)) + offsetof(Elf32_Phdr, p_vaddr),
                 0xFFFFFF00);
         return "load segment 1 reaches beyond the 32-bit address space";
     }},
    {"segment-unreadable",
     [](Bytes& file, const Layout& layout) {
         write32(file, layout.programHeaderAt(layout.programHeader(PT_LOAD)) + offsetof(Elf32_Phdr, p_flags),
                 0);
         return "load segment 1 is not readable (no PF_R)";
     }},
    {"code-past-file",
     [](Bytes& file, const Layout& layout) {
         // The code segment's last bytes left to the zeros the loader fills in.
         const std::size_t code = layout.firstCodeSegment();
         const std::uint32_t size = layout.segments[code].p_memsz;
         // Takes 16 bytes off the file size and leaves the memory size: of 4096 bytes in memory,
         // 4080 would then lie in the file.
         write32(file, layout.programHeaderAt(code) + offsetof(Elf32_Phdr, p_filesz), size - 16);
         // The text counts load segments alone, so the program header's index is turned into a
         // count of the PT_LOAD headers up to and including it.
         std::size_t load = 0;
         for (std::size_t i = 0; i <= code; ++i) load += layout.segments[i].p_type == PT_LOAD;
         return "load segment " + std::to_string(load) + " is executable, but only " +
                std::to_string(size - 16) + " of its " + std::to_string(size) + " bytes lie in the file";
     }},
    {"dynamic-address",
     [](Bytes& file, const Layout& layout) {
         const std::size_t dynamic = layout.programHeader(PT_DYNAMIC);
         // An address near 2 GiB, which lies outside a module linked at low addresses. Several
         // patches below use it for the same purpose.
         write32(file, layout.programHeaderAt(dynamic) + offsetof(Elf32_Phdr, p_vaddr), 0x7FFF0000);
         return "program header " + std::to_string(dynamic + 1) +
                " (PT_DYNAMIC) lies outside the load segments";
     }},
    {"second-dynamic",
     [](Bytes& file, const Layout& layout) {
         // The frame header's segment turned into a dynamic section of its own bytes.
         const std::size_t other = layout.programHeader(PT_GNU_EH_FRAME);
         // Only the type changes. The segment keeps its valid address and size, so the second
         // PT_DYNAMIC is all there is to object to.
         write32(file, layout.programHeaderAt(other) + offsetof(Elf32_Phdr, p_type), PT_DYNAMIC);
         return "program header " + std::to_string(other + 1) + " is a second dynamic section (PT_DYNAMIC)";
     }},
    {"relro-address",
     [](Bytes& file, const Layout& layout) {
         const std::size_t relro = layout.programHeader(PT_GNU_RELRO);
         // Moves the address up by 16 MiB, past the end of a module that spans less than that.
         write32(file, layout.programHeaderAt(relro) + offsetof(Elf32_Phdr, p_vaddr),
                 layout.segments[relro].p_vaddr + 0x1000000);
         return "program header " + std::to_string(relro + 1) +
                " (PT_GNU_RELRO) lies outside the load segments";
     }},
    {"string-table-address",
     [](Bytes& file, const Layout& layout) {
         // Writes the entry's value, which follows its tag; the tag stays, so the entry is still
         // found as DT_STRTAB.
         write32(file, layout.dynamicEntryAt(file, DT_STRTAB) + offsetof(Elf32_Dyn, d_un), 0x7FFF0000);
         return "its dynamic entry DT_STRTAB points outside the load segments";
     }},
    {"missing-relocation-size",
     [](Bytes& file, const Layout& layout) {
         // Without the offset of d_un the write hits the tag itself, which makes the entry vanish
         // for a reader that looks for DT_RELENT.
         write32(file, layout.dynamicEntryAt(file, DT_RELENT), 0x7FFFFFF0);  // an unknown tag instead
         return "its dynamic entry DT_REL comes without DT_RELENT";
     }},
    {"repeated-init-array",
     [](Bytes& file, const Layout& layout) {
         // A later entry turned into a second DT_INIT_ARRAY, its value (16) an address in the ELF header.
         const std::size_t first = layout.dynamicEntryNumber(file, DT_INIT_ARRAY);
         // Both numbers are taken before the write, since DT_SYMENT could not be found afterwards.
         // The text calls this entry the second, so it has to come after the first in the dynamic
         // section.
         const std::size_t second = layout.dynamicEntryNumber(file, DT_SYMENT);
         write32(file, layout.dynamicEntryAt(file, DT_SYMENT), DT_INIT_ARRAY);
         return "its dynamic entry DT_INIT_ARRAY appears twice (entries " + std::to_string(first) + " and " +
                std::to_string(second) + "), and the loader would take the second";
     }},
    {"repeated-fini-array",
     [](Bytes& file, const Layout& layout) {
         const std::size_t first = layout.dynamicEntryNumber(file, DT_FINI_ARRAY);
         const std::size_t second = layout.dynamicEntryNumber(file, DT_RELCOUNT);
         // The count that DT_RELCOUNT held is now read as the address of an array. As above, the
         // entry has to follow the real DT_FINI_ARRAY.
         write32(file, layout.dynamicEntryAt(file, DT_RELCOUNT), DT_FINI_ARRAY);
         return "its dynamic entry DT_FINI_ARRAY appears twice (entries " + std::to_string(first) + " and " +
                std::to_string(second) + "), and the loader would take the second";
     }},
    {"repeated-gnu-hash",
     [](Bytes& file, const Layout& layout) {
         // The global offset table read as the hash table.
         const std::size_t first = layout.dynamicEntryNumber(file, DT_GNU_HASH);
         const std::size_t second = layout.dynamicEntryNumber(file, DT_PLTGOT);
         write32(file, layout.dynamicEntryAt(file, DT_PLTGOT), DT_GNU_HASH);
         return "its dynamic entry DT_GNU_HASH appears twice (entries " + std::to_string(first) + " and " +
                std::to_string(second) + "), and the loader would take the second";
     }},
    {"soname-string",
     [](Bytes& file, const Layout& layout) {
         // The value is an offset into the string table, and 0x7FFFFFFF is the 2147483647 of the
         // text.
         write32(file, layout.dynamicEntryAt(file, DT_SONAME) + offsetof(Elf32_Dyn, d_un), 0x7FFFFFFF);
         return "its dynamic entry DT_SONAME names a string at 2147483647, outside its string table "
                "(DT_STRSZ " +
                std::to_string(layout.dynamicValue(file, DT_STRSZ)) + ")";
     }},
    {"filter",
     [](Bytes& file, const Layout& layout) {
         const std::size_t entry = layout.dynamicEntryNumber(file, DT_SONAME);
         // The value stays a valid string offset, so the kind of the entry is the only thing wrong
         // with it.
         write32(file, layout.dynamicEntryAt(file, DT_SONAME), DT_FILTER);
         return "its dynamic entry " + std::to_string(entry) +
                " is a DT_FILTER, a filter no gauge module has";
     }},
    {"auxiliary-filter",
     [](Bytes& file, const Layout& layout) {
         const std::size_t entry = layout.dynamicEntryNumber(file, DT_SONAME);
         write32(file, layout.dynamicEntryAt(file, DT_SONAME), DT_AUXILIARY);
         return "its dynamic entry " + std::to_string(entry) +
                " is a DT_AUXILIARY, a filter no gauge module has";
     }},
    {"inserted-version-definitions",
     [](Bytes& file, const Layout& layout) {
         // The module's name turned into version definitions at its string table.
         const std::uint32_t strings = layout.dynamicValue(file, DT_STRTAB);
         // The place is kept in a variable because the first write removes the DT_SONAME tag by
         // which it was found.
         const std::size_t entry = layout.dynamicEntryAt(file, DT_SONAME);
         write32(file, entry, DT_VERDEF);
         write32(file, entry + offsetof(Elf32_Dyn, d_un), strings);
         const std::size_t at = layout.fileOffsetOfAddress(strings);
         // The version is the 16-bit word at the start of the string table. That table begins with
         // a zero byte, so if its first name starts with 'g' (0x67), the word is 0x6700, or 26368.
         return "its version definition 1 (DT_VERDEF) is of version " +
                std::to_string(file.at(at) | file.at(at + 1) << 8) + ", not 1";
     }},
    {"relative-count",
     [](Bytes& file, const Layout& layout) {
         // 0x10000000 is the 268435456 of the text, far more relocations than a module of ordinary
         // size holds.
         write32(file, layout.dynamicEntryAt(file, DT_RELCOUNT) + offsetof(Elf32_Dyn, d_un), 0x10000000);
         return "its DT_RELCOUNT of 268435456 exceeds its relocations";
     }},
    {"relocation-outside",
     [](Bytes& file, const Layout& layout) {
         // The first word of a relocation is the address it writes to, so this retargets
         // relocation 1 and leaves its type and symbol.
         write32(file, layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_REL)), 0x7FFF0000);
         return "relocation 1 of its DT_REL relocations writes outside the load segments";
     }},
    {"relocation-into-code",
     [](Bytes& file, const Layout& layout) {
         // DT_INIT holds the address of a routine, which lies in the code and hence in a segment
         // that is not writable.
         write32(file, layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_REL)),
                 layout.dynamicValue(file, DT_INIT));
         return "relocation 1 of its DT_REL relocations writes into a read-only segment";
     }},
    {"relocation-into-dynamic",
     [](Bytes& file, const Layout& layout) {
         // Four bytes in is the value of the first dynamic entry, so the relocation would change
         // an entry rather than miss the section.
         write32(file, layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_REL)),
                 layout.segments[layout.programHeader(PT_DYNAMIC)].p_vaddr + 4);
         return "relocation 1 of its DT_REL relocations writes into the dynamic section";
     }},
    {"relocation-symbol",
     [](Bytes& file, const Layout& layout) {
         // r_info holds the symbol above the low byte and the type in that byte, so this writes
         // 0xFFFF01: symbol 65535 with an ordinary type, which leaves only the symbol to refuse.
         write32(file,
                 layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_REL)) + offsetof(Elf32_Rel, r_info),
                 ELF32_R_INFO(0xFFFF, R_386_32));
         return "relocation 1 of its DT_REL relocations names symbol 65535 of only " +
                std::to_string(layout.dynamicSymbolCount());
     }},
    {"relative-but-not",
     [](Bytes& file, const Layout& layout) {
         // The first DT_RELCOUNT relocations are promised to be relative. The first one becomes an
         // absolute one here while the count stays, so this needs a count of at least 1.
         write32(file,
                 layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_REL)) + offsetof(Elf32_Rel, r_info),
                 ELF32_R_INFO(0, R_386_32));
         return "relocation 1 of its DT_REL relocations is counted as relative but is not";
     }},
    {"relocation-type",
     [](Bytes& file, const Layout& layout) {
         // A kind of relocation the loader does not know, past the relative ones: its own refusal.
         const std::size_t last = layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_REL)) +
                                  layout.dynamicValue(file, DT_RELSZ) - sizeof(Elf32_Rel);
         const std::uint32_t info = read32(file, last + offsetof(Elf32_Rel, r_info));
         // The symbol is kept, so that the type alone is at fault.
         write32(file, last + offsetof(Elf32_Rel, r_info), ELF32_R_INFO(ELF32_R_SYM(info), 0xFE));
         return "not a loadable module: the dynamic loader refuses it (";
     }},
    {"thread-local-relocation",
     [](Bytes& file, const Layout& layout) {
         // The relocation that finds the module's own ImportTable made one of a thread-local variable.
         const std::size_t symbol = layout.dynamicSymbolNamed(file, "ImportTable");
         const std::size_t table = layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_REL));
         // The loop ends at the first relocation that names the symbol, so the module must have
         // one for ImportTable in its DT_REL table.
         for (std::size_t i = 0;; ++i) {
             const std::size_t info = table + i * sizeof(Elf32_Rel) + offsetof(Elf32_Rel, r_info);
             if (ELF32_R_SYM(read32(file, info)) != symbol) continue;
             write32(file, info, ELF32_R_INFO(symbol, R_386_TLS_TPOFF));
             return "relocation " + std::to_string(i + 1) +
                    " of its DT_REL relocations is a thread-local one (type 14) for a variable of its "
                    "own, but the module has no thread-local storage (PT_TLS)";
         }
     }},
    {"init-routine",
     [](Bytes& file, const Layout& layout) {
         // Points DT_INIT at the array of init routines. That is an address inside the module, but
         // in data and not in code.
         write32(file, layout.dynamicEntryAt(file, DT_INIT) + offsetof(Elf32_Dyn, d_un),
                 layout.dynamicValue(file, DT_INIT_ARRAY));
         return "its dynamic entry DT_INIT points outside the module's code";
     }},
    {"init-array-entry",
     [](Bytes& file, const Layout& layout) {
         // Changes the first word of the array itself, while the dynamic entry goes on pointing at
         // the array.
         write32(file, layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_INIT_ARRAY)), 0x7FFF0000);
         return "its dynamic entry DT_INIT_ARRAY entry 1 points outside the module's code";
     }},
    {"init-array-unrelocated",
     [](Bytes& file, const Layout& layout) {
         // The relocation that moves the first init routine's address moves another word instead.
         const std::uint32_t entry = layout.dynamicValue(file, DT_INIT_ARRAY);
         const std::size_t table = layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_REL));
         // Looks for the relocation whose target is the array's first word; the module must have
         // one, since nothing else ends the loop.
         for (std::size_t at = table;; at += sizeof(Elf32_Rel))
             if (read32(file, at) == entry) {
                 // The first init routine now gets no relocation, so its word would stay the
                 // address as linked instead of where the module is loaded.
                 write32(file, at, layout.dynamicValue(file, DT_FINI_ARRAY));
                 break;
             }
         return "its dynamic entry DT_INIT_ARRAY entry 1 is not relocated once to where the module lies";
     }},
    {"no-symbol-table",
     [](Bytes& file, const Layout& layout) {
         write32(file, layout.dynamicEntryAt(file, DT_SYMTAB), 0x7FFFFFF0);
         return "its dynamic section has no DT_SYMTAB";
     }},
    {"symbol-name",
     [](Bytes& file, const Layout& layout) {
         // Symbol 0 is the reserved empty one, so the next record is the first real symbol. Its
         // name offset is its first field, and 65535 has to exceed the size of the string table.
         write32(file, layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_SYMTAB)) + sizeof(Elf32_Sym),
                 0xFFFF);
         return "its dynamic symbol 1 has a name outside the string table";
     }},
    {"indirect-data",
     [](Bytes& file, const Layout& layout) {
         // Linkage, a data record, marked as an indirect function the loader would call.
         const std::size_t symbol = layout.dynamicSymbolNamed(file, "Linkage");
         const std::size_t info = layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_SYMTAB)) +
                                  symbol * sizeof(Elf32_Sym) + offsetof(Elf32_Sym, st_info);
         // The binding in the high half of the byte is kept and only the type in the low half
         // changes: a global data object goes from 0x11 to 0x1A.
         file.at(info) = ELF32_ST_INFO(ELF32_ST_BIND(file.at(info)), STT_GNU_IFUNC);
         return "its dynamic symbol " + std::to_string(symbol) +
                " (Linkage) is an indirect function (STT_GNU_IFUNC) outside the module's code";
     }},
    {"hash-bucket",
     [](Bytes& file, const Layout& layout) {
         const std::size_t hash = layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_GNU_HASH));
         // The GNU hash table starts with four words: the bucket count, the first hashed symbol,
         // the Bloom filter's word count and its shift. The filter follows, then the buckets. With
         // 2 filter words, bucket 0 is at byte 16 + 8 = 24.
         write32(file, hash + 16 + 4 * read32(file, hash + 8), 0xFFFF);
         return "its GNU hash table bucket 0 names symbol 65535 of only " +
                std::to_string(layout.dynamicSymbolCount());
     }},
    {"hash-chain-end",
     [](Bytes& file, const Layout& layout) {
         const std::size_t hash = layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_GNU_HASH));
         // The chains follow the filter and the buckets, whose lengths are the words at 8 and 0.
         const std::size_t chains = hash + 16 + 4 * (read32(file, hash + 8) + read32(file, hash));
         // The chains hold one word for each symbol from the first hashed one on: with 10 symbols,
         // of which the hashed ones start at 4, the last has index 5.
         const std::size_t last = chains + 4 * (layout.dynamicSymbolCount() - read32(file, hash + 4) - 1);
         // The lowest bit marks the end of a chain. With it cleared on the last word, a lookup
         // would walk past the table.
         write32(file, last, read32(file, last) & ~1u);
         return "its GNU hash table has a chain without end";
     }},
    {"segments-overlap",
     [](Bytes& file, const Layout& layout) {
         // Starts behind the first load segment and skips headers of other types; the module needs
         // a second load segment for this to end.
         std::size_t second = layout.programHeader(PT_LOAD) + 1;
         while (layout.segments[second].p_type != PT_LOAD) ++second;
         write32(file, layout.programHeaderAt(second) + offsetof(Elf32_Phdr, p_vaddr),
                 layout.segments[layout.programHeader(PT_LOAD)].p_vaddr);
         return "load segment 2 overlaps the load segment before it";
     }},
    {"section-headers-offset",
     [](Bytes& file, const Layout& layout) {
         // 0xFFFFFFFF is the 4294967295 of the text. The headers' total size comes from the
         // Layout, which was read before the damage.
         write32(file, offsetof(Elf32_Ehdr, e_shoff), 0xFFFFFFFF);
         return "its section headers (" + std::to_string(layout.sections.size() * sizeof(Elf32_Shdr)) +
                " bytes at byte 4294967295) run past the end of the file";
     }},
    {"section-name-table",
     [](Bytes& file, const Layout& layout) {
         // The index is a 16-bit field, so both of its bytes are set to make 65535.
         file[offsetof(Elf32_Ehdr, e_shstrndx)] = 0xFF;
         file[offsetof(Elf32_Ehdr, e_shstrndx) + 1] = 0xFF;
         return "its section name table is section 65535 of only " + std::to_string(layout.sections.size());
     }},
    {"section-offset",
     [](Bytes& file, const Layout& layout) {
         const std::size_t header = layout.sectionHeaderAt(layout.resourceSection);
         // Offset and size add up to exactly 4 GiB, which wraps to 0 in 32 bits; a check of the
         // plain sum would take the section to lie inside the file.
         write32(file, header + offsetof(Elf32_Shdr, sh_offset), 0xFFFFF000);
         write32(file, header + offsetof(Elf32_Shdr, sh_size), 0x1000);
         return "its section .gauge_resources (4096 bytes at byte 4294963200) runs past the end of the file";
     }},
    {"section-name",
     [](Bytes& file, const Layout& layout) {
         // sh_name is an offset into the section name table, so this damages the lookup of the
         // name and not the name itself.
         write32(file, layout.sectionHeaderAt(layout.resourceSection) + offsetof(Elf32_Shdr, sh_name),
                 0xFFFFFFF0);
         return "the name of its section " + std::to_string(layout.resourceSection) +
                " lies outside the section name table";
     }},
    {"no-resource-section",
     [](Bytes& file, const Layout&) {
         // The array includes the terminating zero, so the search finds the whole name and not the
         // start of a longer one. The first letter after the dot is then changed, which keeps the
         // length and the other names' offsets.
         const char name[] = ".gauge_resources";
         auto at = std::search(file.begin(), file.end(), name, name + sizeof name);
         *(at + 1) = 'G';
         return "has no .gauge_resources section, which holds the module's bitmaps";
     }},
    {"resources-cut",
     [](Bytes& file, const Layout& layout) {
         // Cutting one byte is enough if the last entry's data reaches exactly to the end of the
         // section: a section of 1000 bytes becomes 999, and the last data byte falls outside.
         const std::uint32_t size = layout.sections[layout.resourceSection].sh_size - 1;
         write32(file, layout.sectionHeaderAt(layout.resourceSection) + offsetof(Elf32_Shdr, sh_size), size);
         const ResourceEntry& last = layout.entries.back();
         return ".gauge_resources section: damaged resource entry " + std::to_string(layout.entries.size()) +
                " at byte " + std::to_string(last.at) + ": its data of " + std::to_string(last.dataSize) +
                " bytes runs past the end of the resources (" + std::to_string(size) + " bytes)";
     }},
    {"first-entry-data-size",
     [](Bytes& file, const Layout& layout) {
         // The first word of an entry is the size of its data. With a header of 32 bytes, adding
         // 0xFFFFFFE0 in 32 bits gives 0, so a wrapped sum would seem to fit.
         write32(file, layout.fileOffsetOfEntry(0), 0xFFFFFFE0);
         return "damaged resource entry 1 at byte 0: its data of 4294967264 bytes runs past the end of the "
                "resources (" +
                std::to_string(layout.sections[layout.resourceSection].sh_size) + " bytes)";
     }},
    {"bitmap-data-size",
     [](Bytes& file, const Layout& layout) {
         const std::size_t entry = layout.firstBitmapEntry();
         // The same damage to an entry further on, so that its number and place in the text are no
         // longer 1 and 0.
         write32(file, layout.fileOffsetOfEntry(entry), 0xFFFFFFF0);
         return "damaged resource entry " + std::to_string(entry + 1) + " at byte " +
                std::to_string(layout.entries[entry].at) + ": its data of 4294967280 bytes runs past the end";
     }},
    {"header-too-short",
     [](Bytes& file, const Layout& layout) {
         const std::size_t entry = layout.firstBitmapEntry();
         // The second word of an entry is the size of its header. Eight bytes hold just the two
         // size words and leave no room for a type and a name.
         write32(file, layout.fileOffsetOfEntry(entry) + 4, 8);
         return "damaged resource entry " + std::to_string(entry + 1) + " at byte " +
                std::to_string(layout.entries[entry].at) + ": its header of 8 bytes is too short";
     }},
    {"header-size",
     [](Bytes& file, const Layout& layout) {
         const std::size_t entry = layout.firstBitmapEntry();
         write32(file, layout.fileOffsetOfEntry(entry) + 4, 0xFFFFFFF0);
         return "damaged resource entry " + std::to_string(entry + 1) + " at byte " +
                std::to_string(layout.entries[entry].at) +
                ": its header of 4294967280 bytes runs past the end";
     }},
    {"entry-name",
     [](Bytes& file, const Layout& layout) {
         const std::size_t entry = layout.firstBitmapEntry(), at = layout.fileOffsetOfEntry(entry);
         // 16 bytes are the two sizes and two more words. Filled with 0x4141, those words are four
         // text characters without an ending zero, so the type runs on to the end of the header.
         write32(file, at + 4, 16);  // the header ends right after a type given as an unended text
         write32(file, at + 8, 0x41414141);
         write32(file, at + 12, 0x41414141);
         return "damaged resource entry " + std::to_string(entry + 1) + " at byte " +
                std::to_string(layout.entries[entry].at) + ": its type or name runs past its header";
     }},
    {"bitmap-pixel-offset",
     [](Bytes& file, const Layout& layout) {
         // The bitmap rewritten as a bitmap file whose pixel offset lies far past its end.
         const std::size_t entry = layout.firstBitmapEntry();
         const std::size_t data = layout.fileOffsetOfEntry(entry) + layout.entries[entry].headerSize;
         const std::size_t size = layout.entries[entry].dataSize;
         // A copy is needed because the pixels move 14 bytes up within the same range, and writing
         // would overwrite bytes still to be read.
         const Bytes original(file.begin() + data, file.begin() + data + size);
         // A bitmap resource lacks the 14-byte header of a bitmap file, so one is made here:
         // zeros, the letters BM, and the pixel offset at byte 10.
         std::fill_n(file.begin() + data, 14, 0);
         file[data] = 'B';
         file[data + 1] = 'M';
         write32(file, data + 10, 0xFFFFFAD0);
         // The last 14 bytes are dropped, which keeps the entry's data size as it was and the
         // entries behind it in place.
         std::copy_n(original.begin(), size - 14, file.begin() + data + 14);
         return "is not a panel picture: the pixel rows at byte 4294965968 lie past the end";
     }},
};

// The first version need and its versions, as the linker writes them for the C library.
std::size_t firstVersionNeed(const Bytes& file, const Layout& layout) {
    return layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_VERNEED));
}
// Follows the chain of the first need to its last version and returns that record's offset in the
// file. The word at byte 8 of the need is the distance from the need to its first version; each
// vna_next is a distance from its own record, and 0 ends the chain.
std::size_t lastNeededVersion(const Bytes& file, const Layout& layout) {
    std::size_t at = firstVersionNeed(file, layout) + read32(file, firstVersionNeed(file, layout) + 8);
    while (read32(file, at + offsetof(Elf32_Vernaux, vna_next)) != 0)
        at += read32(file, at + offsetof(Elf32_Vernaux, vna_next));
    return at;
}

// These patches need a module that imports from a library with versioned symbols: the dynamic
// entries they look up must exist, or the lookups throw.
const FieldPatch importPatchTable[] = {
    {"needed-string",
     [](Bytes& file, const Layout& layout) {
         // If there are several DT_NEEDED entries, the first is the one found and changed.
         write32(file, layout.dynamicEntryAt(file, DT_NEEDED) + offsetof(Elf32_Dyn, d_un), 0x7FFFFFFF);
         return "its dynamic entry DT_NEEDED names a string at 2147483647, outside its string table "
                "(DT_STRSZ " +
                std::to_string(layout.dynamicValue(file, DT_STRSZ)) + ")";
     }},
    {"plt-relocations-of-no-kind",
     [](Bytes& file, const Layout& layout) {
         write32(file, layout.dynamicEntryAt(file, DT_PLTREL), 0x7FFFFFF0);  // an unknown tag instead
         return "its dynamic entry DT_JMPREL comes without DT_PLTREL";
     }},
    {"symbol-version",
     [](Bytes& file, const Layout& layout) {
         // The version of the symbol the first PLT relocation binds.
         const std::size_t symbol =
             ELF32_R_SYM(read32(file, layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_JMPREL)) + 4));
         // DT_VERSYM is an array of 16-bit versions in the order of the symbols, so symbol 5 has
         // its version at byte 10.
         const std::size_t at = layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_VERSYM)) + 2 * symbol;
         // Together the bytes make 0x7FFF, or 32767. The top bit stays clear because it marks a
         // hidden version and is not part of the number.
         file.at(at) = 0xFF;
         file.at(at + 1) = 0x7F;
         return "its dynamic symbol " + std::to_string(symbol) +
                " has version 32767 (DT_VERSYM), beyond the ";
     }},
    {"versions-without-needs",
     [](Bytes& file, const Layout& layout) {
         // Hides the table of needs but leaves DT_VERSYM, whose numbers then refer to nothing.
         write32(file, layout.dynamicEntryAt(file, DT_VERNEED), 0x7FFFFFF0);
         return "its dynamic entry DT_VERSYM comes without DT_VERNEED or DT_VERDEF";
     }},
    {"version-need-versions-outside",
     [](Bytes& file, const Layout& layout) {
         // vn_aux is a distance from the need's own record, so the first version is sought nearly
         // 2 GiB further on.
         write32(file, firstVersionNeed(file, layout) + offsetof(Elf32_Verneed, vn_aux), 0x7FFF0000);
         return "version 1 of its version need 1 (DT_VERNEED) lies outside the file bytes of its segments";
     }},
    {"version-need-chain",
     [](Bytes& file, const Layout& layout) {
         // A distance of 0 would end the chain of needs. The text names need 1, which fits a
         // module whose DT_VERNEEDNUM is 1.
         write32(file, firstVersionNeed(file, layout) + offsetof(Elf32_Verneed, vn_next), 0x7FFF0000);
         return "its version need 1 (DT_VERNEED) runs on past its DT_VERNEEDNUM of " +
                std::to_string(layout.dynamicValue(file, DT_VERNEEDNUM));
     }},
    {"needed-version-chain",
     [](Bytes& file, const Layout& layout) {
         // The last version linked on to the relocations, inside the file but past the table.
         const std::size_t last = lastNeededVersion(file, layout);
         // The first word holds the record's version in its low half and the count of versions in
         // its high half: 0x00030001 gives 3.
         const std::size_t count = read32(file, firstVersionNeed(file, layout)) >> 16;
         // The link is a distance from the record that holds it, hence the subtraction of last.
         write32(file, last + offsetof(Elf32_Vernaux, vna_next),
                 static_cast<std::uint32_t>(layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_REL)) -
                                            last));
         return "its version need 1 (DT_VERNEED) runs on past its count of " + std::to_string(count) +
                " versions";
     }},
    {"needed-version-name",
     [](Bytes& file, const Layout& layout) {
         // The count doubles as the number of the last version, as versions are numbered from 1.
         const std::size_t count = read32(file, firstVersionNeed(file, layout)) >> 16;
         write32(file, lastNeededVersion(file, layout) + offsetof(Elf32_Vernaux, vna_name), 0x7FFFFFFF);
         return "version " + std::to_string(count) +
                " of its version need 1 (DT_VERNEED) has its name at 2147483647, outside its string table "
                "(DT_STRSZ " +
                std::to_string(layout.dynamicValue(file, DT_STRSZ)) + ")";
     }},
    {"version-need-library",
     [](Bytes& file, const Layout& layout) {
         // The module's own name, which it does not need.
         write32(file, firstVersionNeed(file, layout) + offsetof(Elf32_Verneed, vn_file),
                 layout.dynamicValue(file, DT_SONAME));
         const std::size_t name = layout.fileOffsetOfAddress(layout.dynamicValue(file, DT_STRTAB)) +
                                  layout.dynamicValue(file, DT_SONAME);
         return "its version need 1 (DT_VERNEED) names library " +
                std::string(reinterpret_cast<const char*>(&file.at(name))) +
                ", which is no DT_NEEDED of the module";
     }},
};

}  // namespace

// Reads the file in the order its parts depend on each other: the ELF header locates the program
// and section headers, the section names locate .gauge_resources, and that section is then walked
// entry by entry. A header that reaches past the end of the file throws.
Layout::Layout(const Bytes& file) : elf(recordAt<Elf32_Ehdr>(file, 0)) {
    for (std::size_t i = 0; i < elf.e_phnum; ++i)
        segments.push_back(recordAt<Elf32_Phdr>(file, elf.e_phoff + i * sizeof(Elf32_Phdr)));
    for (std::size_t i = 0; i < elf.e_shnum; ++i)
        sections.push_back(recordAt<Elf32_Shdr>(file, elf.e_shoff + i * sizeof(Elf32_Shdr)));
    const Elf32_Shdr& names = sections.at(elf.e_shstrndx);
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (std::strcmp(reinterpret_cast<const char*>(&file.at(names.sh_offset + sections[i].sh_name)),
                        ".gauge_resources") == 0)
            resourceSection = i;
    const Elf32_Shdr& resources = sections.at(resourceSection);
    // Needs 8 more bytes because an entry begins with its two size words.
    for (std::size_t at = 0; at + 8 <= resources.sh_size;) {
        const std::size_t entry = resources.sh_offset + at;
        // A type or name given as a number is a word with 0xFFFF in its low half and the number in
        // its high half: 0x0002FFFF is 2. Anything else is stored as -1. The name is taken from
        // right behind a type of that 4-byte form.
        const std::uint32_t type = read32(file, entry + 8), name = read32(file, entry + 12);
        entries.push_back({at, read32(file, entry), read32(file, entry + 4),
                           (type & 0xFFFF) == 0xFFFF ? static_cast<int>(type >> 16) : -1,
                           (name & 0xFFFF) == 0xFFFF ? static_cast<int>(name >> 16) : -1});
        // The next entry starts at the next multiple of 4: from 0, a header of 32 and data of 10
        // bytes lead to (0 + 42 + 3) / 4 * 4 = 44.
        at = (at + entries.back().headerSize + entries.back().dataSize + 3) / 4 * 4;
    }
}

// An entry's own offset counts from the start of the resource section, so the section's place in
// the file is added.
std::size_t Layout::fileOffsetOfEntry(std::size_t entry) const {
    return sections[resourceSection].sh_offset + entries.at(entry).at;
}

// Type 2 is the number of a bitmap resource. The index returned counts from 0, so the patches add
// 1 for their texts.
std::size_t Layout::firstBitmapEntry() const {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].type == 2) return i;
    throw std::runtime_error("the module holds no bitmap");
}

// Returns the index of the first match, which is why PT_LOAD yields the first load segment. A
// missing type throws, so no patch goes on with a wrong index.
std::size_t Layout::programHeader(Elf32_Word type) const {
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (segments[i].p_type == type) return i;
    throw std::runtime_error("no such program header");
}

// Gives the place of the header itself, which the patches overwrite, and not of the segment it
// describes.
std::size_t Layout::programHeaderAt(std::size_t index) const {
    return elf.e_phoff + index * sizeof(Elf32_Phdr);
}

std::size_t Layout::sectionHeaderAt(std::size_t index) const {
    return elf.e_shoff + index * sizeof(Elf32_Shdr);
}

// Finds the section through the kept program headers but reads the entries from the given file, so
// tags changed by a patch are seen. The first entry with the tag is the one returned.
std::size_t Layout::dynamicEntryAt(const Bytes& file, Elf32_Sword tag) const {
    const Elf32_Phdr& dynamic = segments[programHeader(PT_DYNAMIC)];
    for (std::size_t at = dynamic.p_offset; at < dynamic.p_offset + dynamic.p_filesz; at += sizeof(Elf32_Dyn))
        if (recordAt<Elf32_Dyn>(file, at).d_tag == tag) return at;
    throw std::runtime_error("no such dynamic entry");
}

// An entry's value and its address share the same four bytes, so this serves sizes, counts and
// addresses alike.
std::uint32_t Layout::dynamicValue(const Bytes& file, Elf32_Sword tag) const {
    return read32(file, dynamicEntryAt(file, tag) + offsetof(Elf32_Dyn, d_un));
}

// Counts from 1: with the section at 0x2F00, an entry at 0x2F10 is 16 / 8 + 1 = 3.
std::size_t Layout::dynamicEntryNumber(const Bytes& file, Elf32_Sword tag) const {
    return (dynamicEntryAt(file, tag) - segments[programHeader(PT_DYNAMIC)].p_offset) / sizeof(Elf32_Dyn) + 1;
}

// Compares whole names, each read from the string table up to its terminating zero. Returns the
// index in the dynamic symbol table, the same number that relocations use.
std::size_t Layout::dynamicSymbolNamed(const Bytes& file, const std::string& name) const {
    const std::size_t symbols = fileOffsetOfAddress(dynamicValue(file, DT_SYMTAB));
    const std::size_t strings = fileOffsetOfAddress(dynamicValue(file, DT_STRTAB));
    for (std::size_t i = 0; i < dynamicSymbolCount(); ++i) {
        const auto symbol = recordAt<Elf32_Sym>(file, symbols + i * sizeof(Elf32_Sym));
        if (reinterpret_cast<const char*>(&file.at(strings + symbol.st_name)) == name) return i;
    }
    throw std::runtime_error("no dynamic symbol " + name);
}

std::size_t Layout::firstCodeSegment() const {
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (segments[i].p_type == PT_LOAD && (segments[i].p_flags & PF_X) != 0) return i;
    throw std::runtime_error("no code segment");
}

// Covers just the bytes a segment has in the file, so an address in its zero-filled rest throws. A
// segment at address 0x2000 and offset 0x1000 maps 0x2010 to 0x1010.
std::size_t Layout::fileOffsetOfAddress(std::uint32_t address) const {
    for (const Elf32_Phdr& segment : segments)
        if (segment.p_type == PT_LOAD && address >= segment.p_vaddr &&
            address < segment.p_vaddr + segment.p_filesz)
            return segment.p_offset + (address - segment.p_vaddr);
    throw std::runtime_error("the address lies in no load segment's file bytes");
}

// The count is taken from the section headers, because the dynamic section states where the
// symbols are but not how many there are. At 16 bytes each, 160 bytes are 10 symbols.
std::size_t Layout::dynamicSymbolCount() const {
    for (const Elf32_Shdr& section : sections)
        if (section.sh_type == SHT_DYNSYM) return section.sh_size / sizeof(Elf32_Sym);
    throw std::runtime_error("no dynamic symbols");
}

std::set<std::size_t> cutLengths(const Bytes& file, const Layout& layout) {
    // Lengths on both sides of a limit: 3 and 4 for the magic bytes, 51 to 53 for the 52-byte ELF
    // header. Then come a cut 20 bytes into the first program header, one just before and one at
    // the section headers, and one 5 bytes into the second of these, which are 40 bytes each. The
    // set drops duplicates.
    std::set<std::size_t> lengths = {0,
                                     3,
                                     4,
                                     51,
                                     52,
                                     53,
                                     layout.elf.e_phoff + 20,
                                     file.size() - 1,
                                     layout.elf.e_shoff,
                                     layout.elf.e_shoff - 1,
                                     layout.elf.e_shoff + 45};
    // For each load segment, cuts after its first byte, at its middle and one byte before its end.
    for (const Elf32_Phdr& segment : layout.segments)
        if (segment.p_type == PT_LOAD)
            for (const std::size_t inside : {std::size_t{1}, segment.p_filesz / 2, segment.p_filesz - 1})
                lengths.insert(segment.p_offset + inside);
    // Adds evenly spread lengths: a file of 2900 bytes gives 0, 100, 200 and so on up to 2800. The
    // file must have at least 29 bytes, or the step would be 0 and the loop would not end.
    for (std::size_t length = 0; length < file.size(); length += file.size() / 29) lengths.insert(length);
    return lengths;
}

// In the order the file is read: the ELF header, the program headers, a
// load segment, then the section headers, which end the file.
std::string cutProblem(const Layout& layout, std::size_t length) {
    if (length == 0) return "not a loadable module: the file is empty";
    // Reached with 1 to 3 bytes, too few for the four magic bytes.
    if (length < SELFMAG) return "not a loadable module: it is no ELF file";
    if (length < sizeof(Elf32_Ehdr))
        return "not a loadable module: the file (" + std::to_string(length) +
               " bytes) is cut short inside its ELF header";
    if (length < layout.elf.e_phoff + layout.segments.size() * sizeof(Elf32_Phdr))
        return "not a loadable module: its program headers (";
    int load = 0;
    for (const Elf32_Phdr& segment : layout.segments) {
        if (segment.p_type != PT_LOAD) continue;
        // Counted after the other types are skipped, so the number is that of the load segment,
        // from 1, and not of the program header.
        ++load;
        if (length < segment.p_offset + segment.p_filesz)
            return "not a loadable module: load segment " + std::to_string(load) + " (" +
                   std::to_string(segment.p_filesz) + " bytes at byte " + std::to_string(segment.p_offset) +
                   ") runs past the end of the file (" + std::to_string(length) + " bytes)";
    }
    // What remains is a length that covers all load segments. It has to be shorter than the whole
    // file, since an uncut file would get this text too.
    return "not a loadable module: its section headers (" +
           std::to_string(layout.sections.size() * sizeof(Elf32_Shdr)) + " bytes at byte " +
           std::to_string(layout.elf.e_shoff) + ") run past the end of the file";
}

// The span refers to a table that lives as long as the program, so callers may keep it.
std::span<const FieldPatch> fieldPatches() { return fieldPatchTable; }

std::span<const FieldPatch> importPatches() { return importPatchTable; }

}  // namespace elf_damage
