/*
 * Names dynamic section tags for error texts and refuses sections with filter entries or with a
 * repeated tag that the loader would take only once. One table serves both purposes: it gives the
 * names and marks which tags count as known.
 */
#include "host/module_file/elf_dynamic_tags.h"

#include <cstdio>
#include <map>

namespace host {
namespace {

struct TagName {
    Elf32_Sword tag;
    const char* name;
};
// Adding a tag here also makes a second entry of it an error, through takenOnce.
constexpr TagName tagNames[] = {
    {DT_NEEDED, "DT_NEEDED"},
    {DT_PLTRELSZ, "DT_PLTRELSZ"},
    {DT_PLTGOT, "DT_PLTGOT"},
    {DT_HASH, "DT_HASH"},
    {DT_STRTAB, "DT_STRTAB"},
    {DT_SYMTAB, "DT_SYMTAB"},
    {DT_RELA, "DT_RELA"},
    {DT_RELASZ, "DT_RELASZ"},
    {DT_RELAENT, "DT_RELAENT"},
    {DT_STRSZ, "DT_STRSZ"},
    {DT_SYMENT, "DT_SYMENT"},
    {DT_INIT, "DT_INIT"},
    {DT_FINI, "DT_FINI"},
    {DT_SONAME, "DT_SONAME"},
    {DT_RPATH, "DT_RPATH"},
    {DT_SYMBOLIC, "DT_SYMBOLIC"},
    {DT_REL, "DT_REL"},
    {DT_RELSZ, "DT_RELSZ"},
    {DT_RELENT, "DT_RELENT"},
    {DT_PLTREL, "DT_PLTREL"},
    {DT_DEBUG, "DT_DEBUG"},
    {DT_TEXTREL, "DT_TEXTREL"},
    {DT_JMPREL, "DT_JMPREL"},
    {DT_BIND_NOW, "DT_BIND_NOW"},
    {DT_INIT_ARRAY, "DT_INIT_ARRAY"},
    {DT_FINI_ARRAY, "DT_FINI_ARRAY"},
    {DT_INIT_ARRAYSZ, "DT_INIT_ARRAYSZ"},
    {DT_FINI_ARRAYSZ, "DT_FINI_ARRAYSZ"},
    {DT_RUNPATH, "DT_RUNPATH"},
    {DT_FLAGS, "DT_FLAGS"},
    {DT_PREINIT_ARRAY, "DT_PREINIT_ARRAY"},
    {DT_PREINIT_ARRAYSZ, "DT_PREINIT_ARRAYSZ"},
    {DT_GNU_HASH, "DT_GNU_HASH"},
    {DT_VERSYM, "DT_VERSYM"},
    {DT_RELACOUNT, "DT_RELACOUNT"},
    {DT_RELCOUNT, "DT_RELCOUNT"},
    {DT_FLAGS_1, "DT_FLAGS_1"},
    {DT_VERDEF, "DT_VERDEF"},
    {DT_VERDEFNUM, "DT_VERDEFNUM"},
    {DT_VERNEED, "DT_VERNEED"},
    {DT_VERNEEDNUM, "DT_VERNEEDNUM"},
    {DT_AUXILIARY, "DT_AUXILIARY"},
    {DT_FILTER, "DT_FILTER"},
};

// The loader keeps one entry of each tag it knows but DT_NEEDED, the last;
// tags it does not know it passes over.
bool takenOnce(Elf32_Sword tag) {
    // A module may need several libraries, so this tag may repeat although it is in the table.
    if (tag == DT_NEEDED) return false;
    for (const TagName& entry : tagNames)
        if (entry.tag == tag) return true;
    return false;
}

}  // namespace

std::string dynamicTagName(Elf32_Sword tag) {
    for (const TagName& entry : tagNames)
        if (entry.tag == tag) return entry.name;
    // A tag outside the table prints as its number, such as "tag 0x1234"; eight hex digits at most
    // fit easily.
    char hex[32];
    std::snprintf(hex, sizeof hex, "tag 0x%x", static_cast<unsigned>(tag));
    return hex;
}

// DynamicChecker runs this before its other checks, leaving out the end entry. Its valueOf takes
// the first entry of a tag while the loader keeps the last, so refusing repeats makes both see the
// same value.
std::string dynamicTagsProblem(std::span<const Elf32_Dyn> entries) {
    std::map<Elf32_Sword, std::size_t> firstEntry;  // 1-based, as readelf counts them
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Elf32_Sword tag = entries[i].d_tag;
        // A gauge module takes its symbols from the libraries it needs, never
        // through a filter: the loader would look for another file of the name.
        if (tag == DT_FILTER || tag == DT_AUXILIARY)
            return "its dynamic entry " + std::to_string(i + 1) + " is a " + dynamicTagName(tag) +
                   ", a filter no gauge module has";
        if (!takenOnce(tag)) continue;
        // emplace leaves an existing entry alone, so `first` still holds the earlier position:
        // DT_STRTAB at indices 4 and 8 is reported as entries 5 and 9.
        const auto [first, isNew] = firstEntry.emplace(tag, i + 1);
        if (!isNew)
            return "its dynamic entry " + dynamicTagName(tag) + " appears twice (entries " +
                   std::to_string(first->second) + " and " + std::to_string(i + 1) +
                   "), and the loader would take the second";
    }
    return {};
}

}  // namespace host
