/*
 * Copies the bytes a loaded module may change and writes them back on request. The constructor
 * takes the module's writable segments, cuts out the pages made read-only after loading and the
 * coverage counters found through the file's section table, and saves each piece left. Addresses
 * from the file gain the load base to become addresses in memory. The copy has to be taken before
 * a panel runs the module's code, or later restores would bring back a used state. Setup failures
 * abort the process.
 */
#include "module_reset.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fuzz {
namespace {

// Addresses in memory, with end one past the last byte.
struct Interval {
    std::uintptr_t start;
    std::uintptr_t end;
};

[[noreturn]] void giveUp(const std::string& path, const char* what) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), what);
    std::abort();
}

// The intervals of `from` that none of `holes` covers.
std::vector<Interval> without(const std::vector<Interval>& from, const std::vector<Interval>& holes) {
    // Each hole is cut from what the earlier ones left, so holes may overlap and come in any
    // order. A piece 0x1000 to 0x5000 with a hole 0x2000 to 0x3000 becomes 0x1000 to 0x2000 and
    // 0x3000 to 0x5000; a piece wholly covered leaves nothing.
    std::vector<Interval> left = from;
    for (const Interval hole : holes) {
        std::vector<Interval> next;
        for (const Interval piece : left) {
            if (hole.end <= piece.start || hole.start >= piece.end) {
                next.push_back(piece);
                continue;
            }
            if (piece.start < hole.start) next.push_back({piece.start, hole.start});
            if (hole.end < piece.end) next.push_back({hole.end, piece.end});
        }
        left = std::move(next);
    }
    return left;
}

// gcc's counters: each function's array, named __gcov0.FUNCTION.
void addGcovCounters(const std::vector<char>& file, const Elf32_Shdr& symbols, const Elf32_Shdr& names,
                     std::uintptr_t base, std::vector<Interval>& counters) {
    constexpr char prefix[] = "__gcov0.";
    const std::size_t end = std::min<std::size_t>(file.size(), symbols.sh_offset + symbols.sh_size);
    for (std::size_t at = symbols.sh_offset; at + sizeof(Elf32_Sym) <= end; at += sizeof(Elf32_Sym)) {
        Elf32_Sym symbol;
        std::memcpy(&symbol, &file[at], sizeof symbol);
        const std::size_t nameAt = names.sh_offset + symbol.st_name;
        // The prefix with its terminator is 9 bytes, so the 8-byte comparison below stays inside
        // the file.
        if (nameAt + sizeof prefix > file.size()) continue;
        if (std::strncmp(&file[nameAt], prefix, sizeof prefix - 1) == 0)
            counters.push_back({base + symbol.st_value, base + symbol.st_value + symbol.st_size});
    }
}

// The coverage counters, which belong to libFuzzer (clang's, found by their
// section name in the file) or to gcov (gcc's, one array a function, found
// by their symbols' names in the file's symbol table).
std::vector<Interval> counterSections(const std::string& path, std::uintptr_t base) {
    std::ifstream stream(path, std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(stream), {}};
    Elf32_Ehdr elf;
    // A file that cannot be opened reads as empty and ends here too.
    if (file.size() < sizeof elf) giveUp(path, "is no ELF file");
    std::memcpy(&elf, file.data(), sizeof elf);
    const auto header = [&](std::size_t index) {
        Elf32_Shdr section;
        const std::size_t at = elf.e_shoff + index * sizeof section;
        if (at + sizeof section > file.size()) giveUp(path, "has a damaged section table");
        std::memcpy(&section, &file[at], sizeof section);
        return section;
    };
    const Elf32_Shdr names = header(elf.e_shstrndx);
    std::vector<Interval> counters;
    for (std::size_t i = 0; i < elf.e_shnum; ++i) {
        const Elf32_Shdr section = header(i);
        const std::size_t nameAt = names.sh_offset + section.sh_name;
        if (nameAt >= file.size()) continue;
        // Unlike the gcov prefix, the terminator takes part here, so a longer name does not match.
        if (std::strncmp(&file[nameAt], "__sancov_cntrs", file.size() - nameAt) == 0)
            counters.push_back({base + section.sh_addr, base + section.sh_addr + section.sh_size});
        // A symbol table's sh_link is the index of the section that holds its names.
        if (section.sh_type == SHT_SYMTAB && section.sh_link < elf.e_shnum)
            addGcovCounters(file, section, header(section.sh_link), base, counters);
    }
    return counters;
}

struct Search {
    std::uintptr_t base;
    const char* name;
    std::vector<Interval> writable;
    std::vector<Interval> readOnlyAfterLoading;
};

// dl_iterate_phdr calls this for one loaded object after another: 0 moves on to the next, 1 stops
// the walk and becomes its result, so a final 0 tells the constructor that nothing matched.
int collectSegments(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<Search*>(data);
    if (info->dlpi_addr != search.base || std::strcmp(info->dlpi_name, search.name) != 0) return 0;
    // Both ends of the read-only area are rounded down: with 4096-byte pages, 0x3ED8 to 0x4100
    // gives 0x3000 to 0x4000, and the bytes from 0x4000 on are still saved. Without this hole,
    // restore would write to read-only pages and crash.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& segment = info->dlpi_phdr[i];
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        const std::uintptr_t end = start + segment.p_memsz;
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_W) != 0)
            search.writable.push_back({start, end});
        // The loader makes whole pages of this read-only once it has relocated them.
        if (segment.p_type == PT_GNU_RELRO)
            search.readOnlyAfterLoading.push_back({start / page * page, end / page * page});
    }
    return 1;
}

// The module's memory holds redzones that AddressSanitizer watches; the
// copy must not be checked, nor turned into a call of memcpy, which is.
__attribute__((no_sanitize("address"))) void copyUnchecked(volatile std::uint8_t* to,
                                                           const volatile std::uint8_t* from,
                                                           std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
}

}  // namespace

ModuleReset::ModuleReset(const std::string& path) {
    // RTLD_NOW binds functions before the copy is taken, so a restore undoes no later binding.
    // RTLD_NODELETE keeps the module mapped even when its last handle is closed, so the saved
    // addresses stay valid.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) giveUp(path, dlerror());
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) giveUp(path, "has no link map");
    Search search{map->l_addr, map->l_name, {}, {}};
    if (dl_iterate_phdr(collectSegments, &search) == 0) giveUp(path, "is not among the loaded objects");
    std::vector<Interval> holes = search.readOnlyAfterLoading;
    const auto counters = counterSections(path, map->l_addr);
    holes.insert(holes.end(), counters.begin(), counters.end());
    for (const Interval piece : without(search.writable, holes)) {
        Range range{reinterpret_cast<std::uint8_t*>(piece.start),
                    std::vector<std::uint8_t>(piece.end - piece.start)};
        copyUnchecked(range.bytes.data(), range.start, range.bytes.size());
        ranges_.push_back(std::move(range));
    }
    if (ranges_.empty()) giveUp(path, "has no writable memory to put back");
}

// Call it while no panel is using the module, as the fuzz target does before building one, since
// it overwrites the module's state in place.
void ModuleReset::restore() const {
    for (const Range& range : ranges_) copyUnchecked(range.start, range.bytes.data(), range.bytes.size());
}

}  // namespace fuzz
