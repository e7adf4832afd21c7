/*
 * Checks a module file in a fixed order: ELF header, program headers, section headers, dynamic
 * section. The first problem found ends the check and is returned as text. The steps share the
 * members of one checker and build on each other: the header gives the place and number of both
 * header tables, and the dynamic check uses the load segments and the symbol count gathered before
 * it. On success the result lists the sections, whose byte spans point into the caller's buffer,
 * so that buffer must outlive the result.
 */
#include "host/module_file/elf_image_check.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "host/module_file/byte_records.h"
#include "host/module_file/elf_dynamic_check.h"
#include "host/module_file/elf_load_segments.h"
#include "host/module_file/shown_name.h"

namespace host {
namespace {

// Every sum of offsets and sizes from the file is taken in 64 bits, so no
// field value can wrap it back inside the file.
using Offset = std::uint64_t;

// The loader maps whole pages: two segments may not share one.
constexpr Offset pageSize = 4096;

enum class Number { one, many };

// For 96 bytes at byte 52 of a 100-byte file, which would end at 148, this gives "its program
// headers (96 bytes at byte 52) run past the end of the file (100 bytes)".
std::string pastTheEnd(const std::string& what, Number number, Offset begin, Offset size,
                       std::size_t fileSize) {
    return what + " (" + std::to_string(size) + " bytes at byte " + std::to_string(begin) + ") " +
           (number == Number::one ? "runs" : "run") + " past the end of the file (" +
           std::to_string(fileSize) + " bytes)";
}

struct SegmentName {
    Elf32_Word type;
    const char* name;
};
constexpr SegmentName segmentNames[] = {
    {PT_DYNAMIC, "PT_DYNAMIC"},
    {PT_INTERP, "PT_INTERP"},
    {PT_NOTE, "PT_NOTE"},
    {PT_PHDR, "PT_PHDR"},
    {PT_TLS, "PT_TLS"},
    {PT_GNU_EH_FRAME, "PT_GNU_EH_FRAME"},
    {PT_GNU_RELRO, "PT_GNU_RELRO"},
    {PT_GNU_PROPERTY, "PT_GNU_PROPERTY"},
};

// A type missing from the table is shown by its number: type 5 gives "type 5".
std::string segmentName(Elf32_Word type) {
    for (const SegmentName& entry : segmentNames)
        if (entry.type == type) return entry.name;
    return "type " + std::to_string(type);
}

// One checker serves one check() call: segments_ only grows, and image_ is moved out at the end.
class ElfChecker {
public:
    explicit ElfChecker(std::span<const std::uint8_t> file) : file_(file) {}

    std::variant<ElfImage, std::string> check() {
        std::string problem = header();
        if (problem.empty()) problem = programHeaders();
        if (problem.empty()) problem = sectionHeaders();
        if (problem.empty()) problem = dynamicSection();
        if (!problem.empty()) return problem;
        return std::move(image_);
    }

private:
    // With begin 0xfffffff0 and size 0x20 the sum is 0x100000010 and the range is refused; in 32
    // bits it would wrap to 0x10 and pass. An empty range right at the end of the file is
    // accepted.
    bool insideFile(Offset begin, Offset size) const { return begin + size <= file_.size(); }

    std::string header() {
        // The magic bytes are tested before the header's full size, so a short file of another
        // kind is called no ELF file rather than a cut one.
        if (file_.size() < SELFMAG || std::memcmp(file_.data(), ELFMAG, SELFMAG) != 0)
            return "it is no ELF file";
        if (file_.size() < sizeof(Elf32_Ehdr))
            return "the file (" + std::to_string(file_.size()) + " bytes) is cut short inside its ELF header";
        elf_ = recordAt<Elf32_Ehdr>(file_, 0);
        if (elf_.e_ident[EI_CLASS] != ELFCLASS32) return "it is no 32-bit ELF file";
        if (elf_.e_ident[EI_DATA] != ELFDATA2LSB) return "it is no little-endian ELF file";
        if (elf_.e_ident[EI_VERSION] != EV_CURRENT || elf_.e_version != EV_CURRENT)
            return "it has an unknown ELF version";
        if (elf_.e_type != ET_DYN)
            return "it is no shared object (ELF type " + std::to_string(elf_.e_type) + ")";
        if (elf_.e_machine != EM_386)
            return "it is built for machine " + std::to_string(elf_.e_machine) + ", not for 32-bit x86";
        return {};
    }

    std::string programHeaders() {
        if (elf_.e_phnum == 0) return "it has no program headers";
        // The records are stepped through by sizeof(Elf32_Phdr), so with another entry size the
        // later reads would land in the middle of a record.
        if (elf_.e_phentsize != sizeof(Elf32_Phdr))
            return "its program headers are " + std::to_string(elf_.e_phentsize) + " bytes each, not 32";
        const Offset size = Offset{elf_.e_phnum} * sizeof(Elf32_Phdr);
        if (!insideFile(elf_.e_phoff, size))
            return pastTheEnd("its program headers", Number::many, elf_.e_phoff, size, file_.size());
        for (std::size_t i = 0; i < elf_.e_phnum; ++i)
            segments_.push_back(recordAt<Elf32_Phdr>(file_, elf_.e_phoff + i * sizeof(Elf32_Phdr)));
        int loads = 0;
        Offset previousEnd = 0;  // page after the previous load segment
        for (const Elf32_Phdr& segment : segments_) {
            if (segment.p_type != PT_LOAD) continue;
            const std::string name = "load segment " + std::to_string(++loads);
            if (segment.p_filesz > segment.p_memsz) return name + " has more file bytes than memory";
            // The loader reads the headers, tables and code it maps as it finds them.
            if ((segment.p_flags & PF_R) == 0) return name + " is not readable (no PF_R)";
            // The loader clears what lies past the file bytes: code would end in zeros.
            if ((segment.p_flags & PF_X) != 0 && segment.p_filesz < segment.p_memsz)
                return name + " is executable, but only " + std::to_string(segment.p_filesz) + " of its " +
                       std::to_string(segment.p_memsz) + " bytes lie in the file";
            // `end` is one past the last byte, so a segment may reach exactly to the top of the
            // address space: 0xfffff000 + 0x1000 is 1 << 32 and passes.
            const Offset end = Offset{segment.p_vaddr} + segment.p_memsz;
            if (end > Offset{1} << 32) return name + " reaches beyond the 32-bit address space";
            if (!insideFile(segment.p_offset, segment.p_filesz))
                return pastTheEnd(name, Number::one, segment.p_offset, segment.p_filesz, file_.size());
            // The start is rounded down to its page and compared with the previous end rounded up.
            // After a segment ending at 0x1234, previousEnd is 0x2000: a start at 0x1f00 (page
            // 0x1000) is refused, one at 0x2010 (page 0x2000) passes. This also forces the load
            // segments into ascending address order.
            if (loads > 1 && segment.p_vaddr / pageSize * pageSize < previousEnd)
                return name + " overlaps the load segment before it";
            previousEnd = (end + pageSize - 1) / pageSize * pageSize;
        }
        if (loads == 0) return "it has no load segments";
        // Built only after each load segment has passed the tests above; dynamicSection() later
        // dereferences it without asking whether it is set.
        loaded_.emplace(segments_);
        // The loader reads or protects what these describe in the loaded image.
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            const Elf32_Phdr& segment = segments_[i];
            // Load segments are what the others are measured against, PT_NULL is an unused entry,
            // PT_GNU_STACK only carries flags for the stack, and an entry without memory bytes
            // covers nothing.
            if (segment.p_type == PT_LOAD || segment.p_type == PT_NULL || segment.p_type == PT_GNU_STACK ||
                segment.p_memsz == 0)
                continue;
            if (!loaded_->inMemory(segment.p_vaddr, segment.p_memsz))
                return "program header " + std::to_string(i + 1) + " (" + segmentName(segment.p_type) +
                       ") lies outside the load segments";
        }
        return {};
    }

    std::string sectionHeaders() {
        if (elf_.e_shnum == 0) return {};  // no sections: the resources are missing, said later
        if (elf_.e_shentsize != sizeof(Elf32_Shdr))
            return "its section headers are " + std::to_string(elf_.e_shentsize) + " bytes each, not 40";
        const Offset size = Offset{elf_.e_shnum} * sizeof(Elf32_Shdr);
        if (!insideFile(elf_.e_shoff, size))
            return pastTheEnd("its section headers", Number::many, elf_.e_shoff, size, file_.size());
        // Indexes start at 0, so with 30 sections index 30 is already refused. The access to
        // sections[elf_.e_shstrndx] below relies on this.
        if (elf_.e_shstrndx >= elf_.e_shnum)
            return "its section name table is section " + std::to_string(elf_.e_shstrndx) + " of only " +
                   std::to_string(elf_.e_shnum);
        std::vector<Elf32_Shdr> sections;
        for (std::size_t i = 0; i < elf_.e_shnum; ++i)
            sections.push_back(recordAt<Elf32_Shdr>(file_, elf_.e_shoff + i * sizeof(Elf32_Shdr)));
        // A SHT_NOBITS section has a size but no bytes in the file, so its offset and size are not
        // held against the file's end.
        const auto placementProblem = [&](const Elf32_Shdr& section, const std::string& name) {
            if (section.sh_type == SHT_NOBITS || insideFile(section.sh_offset, section.sh_size))
                return std::string();
            return pastTheEnd("its section " + name, Number::one, section.sh_offset, section.sh_size,
                              file_.size());
        };
        // Call this only after placementProblem() found nothing: subspan() beyond the file is
        // undefined behaviour.
        const auto bytesOf = [&](const Elf32_Shdr& section) {
            return section.sh_type == SHT_NOBITS ? std::span<const std::uint8_t>{}
                                                 : file_.subspan(section.sh_offset, section.sh_size);
        };
        const Elf32_Shdr& nameTable = sections[elf_.e_shstrndx];
        if (auto problem = placementProblem(nameTable, "name table"); !problem.empty()) return problem;
        const auto names = bytesOf(nameTable);
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const Elf32_Shdr& section = sections[i];
            // The offset is compared first because the subtraction would wrap for a larger one. In
            // a 20-byte table, offset 18 leaves 2 bytes to search for the NUL, while offset 20 is
            // refused. If the table has no file bytes, the first section's name already fails
            // here.
            const void* end = section.sh_name < names.size() ? std::memchr(names.data() + section.sh_name, 0,
                                                                           names.size() - section.sh_name)
                                                             : nullptr;
            if (end == nullptr)
                return "the name of its section " + std::to_string(i) +
                       " lies outside the section name table";
            std::string name(reinterpret_cast<const char*>(names.data()) + section.sh_name,
                             static_cast<const char*>(end));
            // A section with an empty name is reported by its index instead.
            if (auto problem = placementProblem(section, name.empty() ? std::to_string(i) : shownName(name));
                !problem.empty())
                return problem;
            // The dynamic section has no entry that states the number of symbols, so it is taken
            // from here: 160 bytes of 16-byte entries make 10 symbols.
            if (section.sh_type == SHT_DYNSYM && section.sh_entsize == sizeof(Elf32_Sym))
                symbolCount_ = section.sh_size / sizeof(Elf32_Sym);
            image_.sections.push_back({std::move(name), bytesOf(section)});
        }
        return {};
    }

    // The loader follows the last PT_DYNAMIC it meets: a module has one only.
    std::string dynamicSection() const {
        const Elf32_Phdr* dynamic = nullptr;
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            if (segments_[i].p_type != PT_DYNAMIC) continue;
            if (dynamic != nullptr)
                return "program header " + std::to_string(i + 1) +
                       " is a second dynamic section (PT_DYNAMIC)";
            dynamic = &segments_[i];
        }
        if (dynamic == nullptr) return "it has no dynamic section";
        const bool threadLocal =
            std::any_of(segments_.begin(), segments_.end(),
                        [](const Elf32_Phdr& segment) { return segment.p_type == PT_TLS; });
        return dynamicProblem(file_, *loaded_, *dynamic, {symbolCount_, threadLocal});
    }

    std::span<const std::uint8_t> file_;
    Elf32_Ehdr elf_{};
    std::vector<Elf32_Phdr> segments_;
    std::optional<ElfLoadSegments> loaded_;
    // Stays empty when no SHT_DYNSYM section with 16-byte entries is found.
    std::optional<Offset> symbolCount_;
    ElfImage image_;
};

}  // namespace

// The first match wins when names repeat. The pointer leads into `sections` and holds only as long
// as that vector is unchanged; null means no such section.
const ElfSection* ElfImage::section(const std::string& name) const {
    for (const ElfSection& candidate : sections)
        if (candidate.name == name) return &candidate;
    return nullptr;
}

std::variant<ElfImage, std::string> checkElfImage(std::span<const std::uint8_t> file) {
    return ElfChecker(file).check();
}

}  // namespace host
