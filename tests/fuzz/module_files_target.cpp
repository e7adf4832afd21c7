// Fuzz target: loading damaged copies of the gauge modules. An input picks
// a module and cuts it short or patches its ELF header, program headers,
// section headers or resources, each patch to a value at or beyond the
// bounds that matter; the copy is then loaded, started and run a frame.
// Every damage must end in a HostError that names the file, or in a module
// that runs; a sanitizer report or a signal ends the run. The code and the
// dynamic section are left alone: damage there is a module's own code
// crashing, which no host can stop.
#include <elf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "choices.h"
#include "elf_damage.h"
#include "gauge_modules.h"
#include "host/module_file/host_error.h"
#include "host/panel/panel.h"

namespace {

using module_copies::Bytes;

constexpr std::size_t mostPatches = 4;

struct Totals {
    long long inputs = 0;
    long long refused = 0;
    long long ran = 0;
} totals;

std::filesystem::path scratch;

// A run that ends in a finding leaves its last damaged copy behind.
void finish() {
    std::printf("module files: %lld inputs, %lld refused with a clear error, %lld ran\n", totals.inputs,
                totals.refused, totals.ran);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

struct Module {
    Bytes file;
    elf_damage::Layout layout;
};
std::vector<Module> modules;

// Addresses and sizes no 32-bit module can have, and sums that wrap.
std::vector<std::uint32_t> huge(std::uint32_t original) {
    return {0x7FFFFFFF, 0x80000000, 0xFFFFF000, 0xFFFFFFE0, 0xFFFFFFF0, 0xFFFFFFFF, original | 0x80000000};
}

// Offsets and sizes that reach the end of the file or beyond it.
std::vector<std::uint32_t> beyondTheFile(std::uint32_t original, std::size_t fileSize) {
    const auto size = static_cast<std::uint32_t>(fileSize);
    auto values = huge(original);
    for (const std::uint32_t value : {size, size + 1, size + 0x1000}) values.push_back(value);
    return values;
}

// Besides those, small values: counts, sizes, types and identities, and the
// original's neighbours.
std::vector<std::uint32_t> anyBounds(std::uint32_t original, std::size_t fileSize) {
    auto values = beyondTheFile(original, fileSize);
    for (const std::uint32_t small : {0u, 1u, 2u, 3u, 0x7Fu, 0x100u, 0xFFFFu, 0x10000u})
        values.push_back(small);
    values.push_back(original + 1);
    values.push_back(original - 1);
    return values;
}

// With FUZZ_SHOW_DAMAGE set, each damage is told as it is made, so that a
// saved input shows what it does to the file.
const bool showDamage = std::getenv("FUZZ_SHOW_DAMAGE") != nullptr;

void patch(Bytes& file, std::size_t at, std::size_t width, std::uint32_t value) {
    if (at + width > file.size()) return;  // cut off by an earlier cut
    if (showDamage) std::fprintf(stderr, "patch: %zu bytes at %zu to 0x%X\n", width, at, value);
    std::memcpy(&file[at], &value, width);  // little-endian, as the file
}

std::uint32_t fieldAt(const Bytes& file, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    if (at + width <= file.size()) std::memcpy(&value, &file[at], width);
    return value;
}

// What a patch of a header field may set it to. The loader maps and runs
// what the program headers and the ELF header's e_phoff point to, so those
// only go beyond the file or out of reach: a segment moved or shrunk inside
// the file is damaged code, which no host can tell from good code.
enum class Range { beyondTheFile, huge, any, alignment };

struct Field {
    std::size_t at;
    std::size_t width;
    Range range;
};

// The ELF header's fields after the magic.
constexpr Field headerFields[] = {{4, 1, Range::any},
                                  {5, 1, Range::any},
                                  {6, 1, Range::any},
                                  {16, 2, Range::any},
                                  {18, 2, Range::any},
                                  {20, 4, Range::any},
                                  {28, 4, Range::beyondTheFile},  // e_phoff
                                  {32, 4, Range::any},            // e_shoff
                                  {36, 4, Range::any},
                                  {40, 2, Range::any},
                                  {42, 2, Range::any},
                                  {44, 2, Range::any},
                                  {46, 2, Range::any},
                                  {48, 2, Range::any},
                                  {50, 2, Range::any}};
// A program header's fields but its type and flags.
constexpr Field segmentFields[] = {{offsetof(Elf32_Phdr, p_offset), 4, Range::beyondTheFile},
                                   {offsetof(Elf32_Phdr, p_vaddr), 4, Range::huge},
                                   {offsetof(Elf32_Phdr, p_paddr), 4, Range::huge},
                                   {offsetof(Elf32_Phdr, p_filesz), 4, Range::beyondTheFile},
                                   {offsetof(Elf32_Phdr, p_memsz), 4, Range::huge},
                                   {offsetof(Elf32_Phdr, p_align), 4, Range::alignment}};
constexpr std::uint32_t segmentTypes[] = {PT_NULL, PT_LOAD,      PT_DYNAMIC,   PT_INTERP,
                                          PT_TLS,  PT_GNU_RELRO, PT_GNU_STACK, 0xFFFFFFFF};

std::vector<std::uint32_t> valuesFor(Range range, std::uint32_t original, std::size_t fileSize) {
    switch (range) {
        case Range::beyondTheFile:
            return beyondTheFile(original, fileSize);
        case Range::huge:
            return huge(original);
        case Range::alignment:
            return {0, 3, 0x1001, 0x80000000, 0xFFFFFFFF};
        default:
            return anyBounds(original, fileSize);
    }
}

void patchField(fuzz::Choices& choose, Bytes& file, std::size_t base, const Field& field,
                std::size_t fileSize) {
    patch(file, base + field.at, field.width,
          choose.pick(valuesFor(field.range, fieldAt(file, base + field.at, field.width), fileSize)));
}

void damage(fuzz::Choices& choose, const Module& module, Bytes& file) {
    const auto& layout = module.layout;
    const std::size_t patches = 1 + choose.below(mostPatches);
    for (std::size_t i = 0; i < patches; ++i) {
        switch (choose.below(6)) {
            case 0:  // cut short
                file.resize(choose.below(file.size()));
                if (showDamage) std::fprintf(stderr, "cut to %zu bytes\n", file.size());
                break;
            case 1:
                patchField(choose, file, 0, choose.pick(headerFields), module.file.size());
                break;
            case 2: {  // a program header
                const std::size_t header = layout.programHeaderAt(choose.below(layout.segments.size()));
                if (choose.flag())
                    patch(file, header + offsetof(Elf32_Phdr, p_type), 4, choose.pick(segmentTypes));
                else
                    patchField(choose, file, header, choose.pick(segmentFields), module.file.size());
                break;
            }
            case 3: {  // a section header, which the loader does not read
                const std::size_t header = layout.sectionHeaderAt(choose.below(layout.sections.size()));
                const std::size_t field = 4 * choose.below(10);
                const auto values = anyBounds(fieldAt(file, header + field, 4), module.file.size());
                patch(file, header + field, 4,
                      choose.flag() ? choose.pick(values) : choose.integral<std::uint32_t>());
                break;
            }
            case 4: {  // a resource entry's data or header size
                const std::size_t entry = layout.fileOffsetOfEntry(choose.below(layout.entries.size()));
                const std::size_t field = 4 * choose.below(2);
                const auto values = anyBounds(fieldAt(file, entry + field, 4), module.file.size());
                patch(file, entry + field, 4, choose.pick(values));
                break;
            }
            default: {  // any bytes of the resources: headers, names, bitmap headers, palettes
                const auto& section = layout.sections[layout.resourceSection];
                const std::size_t at = section.sh_offset + choose.below(section.sh_size);
                if (choose.flag())
                    patch(file, at, 1, choose.byte());
                else
                    patch(file, at, 4, choose.pick(anyBounds(fieldAt(file, at, 4), module.file.size())));
                break;
            }
        }
    }
}

[[noreturn]] void fail(const std::string& path, const std::string& problem) {
    std::fprintf(stderr, "module files: %s: %s\n", path.c_str(), problem.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* path : fuzz::gaugeModulePaths) {
        Bytes file = module_copies::readFile(path);
        elf_damage::Layout layout(file);
        modules.push_back({std::move(file), std::move(layout)});
    }
    scratch = std::filesystem::temp_directory_path() / ("fuzz_module_files_" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    std::atexit(finish);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Choices choose(data, size);
    const std::size_t index = choose.below(modules.size());
    Bytes file = modules[index].file;
    damage(choose, modules[index], file);
    ++totals.inputs;

    // A new file each time: the loader knows a file it has seen by its inode.
    const std::string path = (scratch / (std::to_string(totals.inputs) + ".so")).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    try {
        host::Panel panel(path);
        panel.start();
        panel.runFrame();
        ++totals.ran;
    } catch (const host::HostError& error) {
        if (std::string(error.what()).rfind(path + ": ", 0) != 0)
            fail(path, "a message that does not name the file: " + std::string(error.what()));
        if (showDamage) std::fprintf(stderr, "refused: %s\n", error.what());
        ++totals.refused;
    } catch (const std::exception& error) {
        fail(path, std::string("not a HostError: ") + error.what());
    }
    std::filesystem::remove(path);
    return 0;
}
