#include "host/module_file/elf_dynamic_check.h"

#include <map>
#include <utility>
#include <vector>

#include "host/module_file/byte_records.h"
#include "host/module_file/elf_dynamic_tags.h"
#include "host/module_file/elf_string_table.h"
#include "host/module_file/elf_symbol_tables.h"
#include "host/module_file/elf_symbol_versions.h"

namespace host {
namespace {

using Offset = std::uint64_t;  // sums of file fields cannot wrap

// How often a relative relocation moves each word: what the relocations
// tell about the lists of start and stop routines.
using RelativeMoves = std::map<Offset, int>;

// Dynamic entries whose value is an address the loader follows, with the
// entry that gives the size of what lies there (0: no size entry).
struct AddressEntry {
    Elf32_Sword tag;
    const char* name;
    Elf32_Sword sizeTag;
    const char* sizeName;
};
constexpr AddressEntry addressEntries[] = {
    {DT_HASH, "DT_HASH", 0, nullptr},
    {DT_GNU_HASH, "DT_GNU_HASH", 0, nullptr},
    {DT_STRTAB, "DT_STRTAB", DT_STRSZ, "DT_STRSZ"},
    {DT_SYMTAB, "DT_SYMTAB", 0, nullptr},
    {DT_REL, "DT_REL", DT_RELSZ, "DT_RELSZ"},
    {DT_RELA, "DT_RELA", DT_RELASZ, "DT_RELASZ"},
    {DT_JMPREL, "DT_JMPREL", DT_PLTRELSZ, "DT_PLTRELSZ"},
    {DT_PLTGOT, "DT_PLTGOT", 0, nullptr},
    {DT_INIT, "DT_INIT", 0, nullptr},
    {DT_FINI, "DT_FINI", 0, nullptr},
    {DT_INIT_ARRAY, "DT_INIT_ARRAY", DT_INIT_ARRAYSZ, "DT_INIT_ARRAYSZ"},
    {DT_FINI_ARRAY, "DT_FINI_ARRAY", DT_FINI_ARRAYSZ, "DT_FINI_ARRAYSZ"},
    {DT_VERSYM, "DT_VERSYM", 0, nullptr},
    {DT_VERDEF, "DT_VERDEF", 0, nullptr},
    {DT_VERNEED, "DT_VERNEED", 0, nullptr},
};

// The routines the loader calls at start and stop, singly or as arrays.
struct RoutineEntry {
    Elf32_Sword tag;
    const char* name;
    Elf32_Sword sizeTag;  // 0 for a single routine
};
constexpr RoutineEntry routineEntries[] = {
    {DT_INIT, "DT_INIT", 0},
    {DT_FINI, "DT_FINI", 0},
    {DT_INIT_ARRAY, "DT_INIT_ARRAY", DT_INIT_ARRAYSZ},
    {DT_FINI_ARRAY, "DT_FINI_ARRAY", DT_FINI_ARRAYSZ},
};

// The relocation tables: where each relocation writes the loader finds in it.
struct RelocationTable {
    Elf32_Sword tag;
    const char* name;
    Elf32_Sword sizeTag;
};
constexpr RelocationTable relocationTables[] = {
    {DT_REL, "DT_REL", DT_RELSZ},
    {DT_JMPREL, "DT_JMPREL", DT_PLTRELSZ},
};

// The entries whose value is an offset into the string table.
constexpr std::pair<Elf32_Sword, const char*> stringEntries[] = {
    {DT_NEEDED, "DT_NEEDED"},
    {DT_SONAME, "DT_SONAME"},
    {DT_RPATH, "DT_RPATH"},
    {DT_RUNPATH, "DT_RUNPATH"},
};

// Relocations of thread-local variables: the loader places them in the
// thread-local block of the module that defines the variable, which only a
// PT_TLS segment gives.
bool isThreadLocal(Elf32_Word type) {
    return (type >= R_386_TLS_TPOFF && type <= R_386_TLS_LDM) ||
           (type >= R_386_TLS_GD_32 && type <= R_386_TLS_TPOFF32) ||
           (type >= R_386_TLS_GOTDESC && type <= R_386_TLS_DESC);
}

class DynamicChecker {
public:
    DynamicChecker(std::span<const std::uint8_t> file, const ElfLoadSegments& segments,
                   const DynamicContext& context)
        : file_(file),
          segments_(segments),
          symbolCount_(context.symbolCount),
          threadLocal_(context.threadLocal) {}

    std::string check(const Elf32_Phdr& dynamic) {
        dynamic_ = dynamic;
        const auto at = segments_.fileOffsetOf(dynamic.p_vaddr, dynamic.p_memsz);
        if (!at) return "its dynamic section lies outside the file bytes of its load segments";
        for (Offset read = 0;; read += sizeof(Elf32_Dyn)) {
            if (read + sizeof(Elf32_Dyn) > dynamic.p_memsz) return "its dynamic section has no end entry";
            entries_.push_back(recordAt<Elf32_Dyn>(file_, *at + read));
            if (entries_.back().d_tag == DT_NULL) break;
        }
        std::string problem = dynamicTagsProblem(std::span(entries_).first(entries_.size() - 1));
        if (problem.empty()) problem = addresses();
        if (problem.empty()) problem = strings();
        RelativeMoves moves;
        if (problem.empty()) problem = relocations(moves);
        if (problem.empty()) problem = routines(moves);
        if (problem.empty()) problem = symbols();
        if (problem.empty()) problem = versions();
        return problem;
    }

private:
    std::optional<Offset> valueOf(Elf32_Sword tag) const {
        for (const Elf32_Dyn& entry : entries_)
            if (entry.d_tag == tag) return entry.d_un.d_val;
        return std::nullopt;
    }

    std::string addresses() const {
        for (const AddressEntry& wanted : addressEntries) {
            const auto address = valueOf(wanted.tag);
            if (!address) continue;
            const auto size = wanted.sizeTag != 0 ? valueOf(wanted.sizeTag) : Offset{1};
            const std::string name = "its dynamic entry " + std::string(wanted.name);
            if (!size) return name + " comes without " + wanted.sizeName;
            if (!segments_.inMemory(*address, *size)) return name + " points outside the load segments";
        }
        return {};
    }

    // Names the loader reads: the libraries it loads first, the module's own name, search paths.
    std::string strings() const {
        if (!valueOf(DT_STRTAB)) return {};  // said by symbols()
        const ElfStringTable table(file_, segments_, *valueOf(DT_STRTAB), valueOf(DT_STRSZ).value_or(0));
        for (const auto& [tag, name] : stringEntries)
            for (const Elf32_Dyn& entry : entries_)
                if (entry.d_tag == tag)
                    if (auto problem = table.nameProblem(entry.d_un.d_val); !problem.empty())
                        return "its dynamic entry " + std::string(name) + " names a string " + problem;
        return {};
    }

    std::string versions() const {
        const ElfStringTable table(file_, segments_, *valueOf(DT_STRTAB), *valueOf(DT_STRSZ));
        ElfVersionTables tables{valueOf(DT_VERSYM),
                                valueOf(DT_VERNEED),
                                valueOf(DT_VERNEEDNUM),
                                valueOf(DT_VERDEF),
                                valueOf(DT_VERDEFNUM),
                                symbolCount_,
                                {}};
        for (const Elf32_Dyn& entry : entries_)
            if (entry.d_tag == DT_NEEDED) tables.needed.push_back(*table.at(entry.d_un.d_val));
        return symbolVersionProblem(file_, segments_, table, tables);
    }

    // Each entry of a routine list must be moved once, as `moves` from
    // relocations() tells.
    std::string routines(const RelativeMoves& moves) const {
        for (const RoutineEntry& routine : routineEntries) {
            const auto address = valueOf(routine.tag);
            if (!address) continue;
            const std::string name = "its dynamic entry " + std::string(routine.name);
            if (routine.sizeTag == 0) {
                if (!segments_.inCode(*address)) return name + " points outside the module's code";
                continue;
            }
            const Offset size = valueOf(routine.sizeTag).value_or(0);
            const auto at = segments_.fileOffsetOf(*address, size);
            if (*address % 4 != 0 || size % 4 != 0 || !at)
                return name + " is no list of routine addresses in the file";
            // As our modules are linked, each entry holds its routine's address in
            // place, and one relative relocation moves it to where the module lies.
            for (Offset i = 0; i < size / 4; ++i) {
                const std::string entry = name + " entry " + std::to_string(i + 1);
                if (!segments_.inCode(recordAt<std::uint32_t>(file_, *at + 4 * i)))
                    return entry + " points outside the module's code";
                const auto moved = moves.find(*address + 4 * i);
                if (moved == moves.end() || moved->second != 1)
                    return entry + " is not relocated once to where the module lies";
            }
        }
        return {};
    }

    // The loader looks symbols up in these; without them it fails on its own.
    std::string symbols() const {
        for (const auto& [tag, name] : {std::pair{DT_STRTAB, "DT_STRTAB"}, std::pair{DT_SYMTAB, "DT_SYMTAB"}})
            if (!valueOf(tag)) return std::string("its dynamic section has no ") + name;
        if (valueOf(DT_SYMENT).value_or(sizeof(Elf32_Sym)) != sizeof(Elf32_Sym))
            return "its symbols are " + std::to_string(*valueOf(DT_SYMENT)) + " bytes each, not 16";
        if (!symbolCount_) return {};  // without section headers the count is unknown
        const ElfStringTable strings(file_, segments_, *valueOf(DT_STRTAB), *valueOf(DT_STRSZ));
        return symbolTableProblem(
            file_, segments_, strings,
            {*valueOf(DT_SYMTAB), *symbolCount_, valueOf(DT_GNU_HASH), valueOf(DT_HASH)});
    }

    // Whether a relocation's symbol is the module's own: symbol 0 names the
    // module itself, an undefined one lies in another library.
    bool definedHere(Offset symbol) const {
        if (symbol == 0) return true;
        const auto at = segments_.fileOffsetOf(valueOf(DT_SYMTAB).value_or(0) + symbol * sizeof(Elf32_Sym),
                                               sizeof(Elf32_Sym));
        return at && recordAt<Elf32_Sym>(file_, *at).st_shndx != SHN_UNDEF;
    }

    // Counts into `moves` the words each relative relocation moves.
    std::string relocations(RelativeMoves& moves) const {
        // The loader reads DT_RELENT whenever there is a DT_REL.
        if (valueOf(DT_REL) && !valueOf(DT_RELENT)) return "its dynamic entry DT_REL comes without DT_RELENT";
        if (valueOf(DT_REL) && *valueOf(DT_RELENT) != sizeof(Elf32_Rel))
            return "its relocations are " + std::to_string(*valueOf(DT_RELENT)) + " bytes each, not 8";
        // The loader takes the first DT_RELCOUNT relocations as relative without looking.
        const Offset relativeCount = valueOf(DT_RELCOUNT).value_or(0);
        if (relativeCount * sizeof(Elf32_Rel) > valueOf(DT_RELSZ).value_or(0))
            return "its DT_RELCOUNT of " + std::to_string(relativeCount) + " exceeds its relocations";
        // The loader reads DT_PLTREL whenever there is a DT_JMPREL.
        if (valueOf(DT_JMPREL) && !valueOf(DT_PLTREL))
            return "its dynamic entry DT_JMPREL comes without DT_PLTREL";
        if (valueOf(DT_JMPREL) && valueOf(DT_PLTREL).value_or(DT_REL) != DT_REL)
            return "its PLT relocations are not of the REL kind";
        // Only a module marked for it has the loader unprotect its code to relocate it.
        const bool textRelocations =
            valueOf(DT_TEXTREL).has_value() || (valueOf(DT_FLAGS).value_or(0) & DF_TEXTREL) != 0;
        for (const RelocationTable& table : relocationTables) {
            const auto address = valueOf(table.tag);
            if (!address) continue;
            const Offset size = valueOf(table.sizeTag).value_or(0);
            const auto at = segments_.fileOffsetOf(*address, size);
            const std::string name = "its " + std::string(table.name) + " relocations";
            if (size % sizeof(Elf32_Rel) != 0 || !at)
                return name + " lie outside the file bytes of its segments";
            for (Offset i = 0; i < size / sizeof(Elf32_Rel); ++i) {
                const auto relocation = recordAt<Elf32_Rel>(file_, *at + i * sizeof(Elf32_Rel));
                const std::string which = "relocation " + std::to_string(i + 1) + " of " + name;
                if (!segments_.inMemory(relocation.r_offset, 4))
                    return which + " writes outside the load segments";
                if (!textRelocations && !segments_.inWritable(relocation.r_offset, 4))
                    return which + " writes into a read-only segment";
                // The loader reads the dynamic section itself after relocating.
                if (relocation.r_offset + Offset{4} > dynamic_.p_vaddr &&
                    relocation.r_offset < Offset{dynamic_.p_vaddr} + dynamic_.p_memsz)
                    return which + " writes into the dynamic section";
                const Offset symbol = ELF32_R_SYM(relocation.r_info);
                if (symbolCount_ && symbol >= *symbolCount_)
                    return which + " names symbol " + std::to_string(symbol) + " of only " +
                           std::to_string(*symbolCount_);
                if (ELF32_R_TYPE(relocation.r_info) == R_386_RELATIVE) ++moves[relocation.r_offset];
                if (!threadLocal_ && isThreadLocal(ELF32_R_TYPE(relocation.r_info)) && definedHere(symbol))
                    return which + " is a thread-local one (type " +
                           std::to_string(ELF32_R_TYPE(relocation.r_info)) +
                           ") for a variable of its own, but the module has no thread-local storage (PT_TLS)";
                if (table.tag == DT_REL && i < relativeCount &&
                    ELF32_R_TYPE(relocation.r_info) != R_386_RELATIVE)
                    return which + " is counted as relative but is not";
                if (ELF32_R_TYPE(relocation.r_info) == R_386_IRELATIVE) {
                    const auto resolver = segments_.fileOffsetOf(relocation.r_offset, 4);
                    if (!resolver || !segments_.inCode(recordAt<std::uint32_t>(file_, *resolver)))
                        return which + " calls a resolver outside the module's code";
                }
            }
        }
        return {};
    }

    std::span<const std::uint8_t> file_;
    const ElfLoadSegments& segments_;
    std::optional<Offset> symbolCount_;
    bool threadLocal_;
    Elf32_Phdr dynamic_{};
    std::vector<Elf32_Dyn> entries_;
};

}  // namespace

std::string dynamicProblem(std::span<const std::uint8_t> file, const ElfLoadSegments& segments,
                           const Elf32_Phdr& dynamic, const DynamicContext& context) {
    return DynamicChecker(file, segments, context).check(dynamic);
}

}  // namespace host
