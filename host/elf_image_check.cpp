/*
 * Vets a 32-bit x86 shared object held as raw bytes and yields either its named sections or a
 * sentence saying what is wrong. A single checker object works through the file in stages that
 * share its fields: the ELF header is copied out first, the program headers it places become the
 * segment list, and the dynamic section is then found and tested through those segments. The
 * section headers come last and fill the result. A stage reports success as an empty string, and
 * the first problem ends the check, so later stages may rely on the bounds that earlier ones
 * established.
 */
#include "elf_image_check.h"

#include <elf.h>

#include <cstring>

#include "shown_name.h"

namespace host {
namespace {

// Every sum of offsets and sizes from the file is taken in 64 bits, so no
// field value can wrap it back inside the file.
using Offset = std::uint64_t;

// Copies the record out because a file offset may not be aligned for its type. Nothing is
// bounds-checked here: the caller must already have shown that `at` plus the record's size lies
// inside the file.
template <typename Record>
Record recordAt(std::span<const std::uint8_t> file, Offset at) {
    Record record;
    std::memcpy(&record, file.data() + at, sizeof record);
    return record;
}

enum class Number { one, many };

// `number` only makes the verb agree, as in "its section headers (400 bytes at byte 9000) run past
// the end of the file (9200 bytes)".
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

// A type outside the table is still reported, by its number.
std::string segmentName(Elf32_Word type) {
    for (const SegmentName& entry : segmentNames)
        if (entry.type == type) return entry.name;
    return "type " + std::to_string(type);
}

// Dynamic entries whose value is an address the loader follows, with the
// entry that gives the size of what lies there (0: no size entry).
struct AddressEntry {
    Elf32_Sword tag;
    const char* name;
    Elf32_Sword sizeTag;
};
constexpr AddressEntry addressEntries[] = {
    {DT_HASH, "DT_HASH", 0},
    {DT_GNU_HASH, "DT_GNU_HASH", 0},
    {DT_STRTAB, "DT_STRTAB", DT_STRSZ},
    {DT_SYMTAB, "DT_SYMTAB", 0},
    {DT_REL, "DT_REL", DT_RELSZ},
    {DT_RELA, "DT_RELA", DT_RELASZ},
    {DT_JMPREL, "DT_JMPREL", DT_PLTRELSZ},
    {DT_PLTGOT, "DT_PLTGOT", 0},
    {DT_INIT, "DT_INIT", 0},
    {DT_FINI, "DT_FINI", 0},
    {DT_INIT_ARRAY, "DT_INIT_ARRAY", DT_INIT_ARRAYSZ},
    {DT_FINI_ARRAY, "DT_FINI_ARRAY", DT_FINI_ARRAYSZ},
    {DT_VERSYM, "DT_VERSYM", 0},
    {DT_VERDEF, "DT_VERDEF", 0},
    {DT_VERNEED, "DT_VERNEED", 0},
};

class ElfChecker {
public:
    explicit ElfChecker(std::span<const std::uint8_t> file) : file_(file) {}

    // Meant for one call per checker: the stages append to the member lists, and success moves the
    // image out.
    std::variant<ElfImage, std::string> check() {
        std::string problem = header();
        if (problem.empty()) problem = programHeaders();
        if (problem.empty()) problem = dynamicSection();
        if (problem.empty()) problem = sectionHeaders();
        if (!problem.empty()) return problem;
        return std::move(image_);
    }

private:
    // A range that ends exactly at the end of the file passes, and so does an empty one that
    // begins there.
    bool insideFile(Offset begin, Offset size) const { return begin + size <= file_.size(); }

    std::string header() {
        // The magic is tested before the full header size, so a 10-byte text file is called no ELF
        // file, while a 10-byte piece of a real one is called cut short.
        if (file_.size() < SELFMAG || std::memcmp(file_.data(), ELFMAG, SELFMAG) != 0)
            return "it is no ELF file";
        if (file_.size() < sizeof(Elf32_Ehdr))
            return "the file (" + std::to_string(file_.size()) + " bytes) is cut short inside its ELF header";
        elf_ = recordAt<Elf32_Ehdr>(file_, 0);
        // The identification bytes lie at the same place in every ELF file. They are judged first
        // because the class fixes the layout, and the data encoding the byte order, of the fields
        // read after them.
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
        // The table is read in steps of the record's own size, so any other entry size would put
        // every header after the first in the wrong place.
        if (elf_.e_phentsize != sizeof(Elf32_Phdr))
            return "its program headers are " + std::to_string(elf_.e_phentsize) + " bytes each, not 32";
        // Nine headers at byte 52, for example, take 288 bytes, so the file must hold at least
        // 340.
        const Offset size = Offset{elf_.e_phnum} * sizeof(Elf32_Phdr);
        if (!insideFile(elf_.e_phoff, size))
            return pastTheEnd("its program headers", Number::many, elf_.e_phoff, size, file_.size());
        for (std::size_t i = 0; i < elf_.e_phnum; ++i)
            segments_.push_back(recordAt<Elf32_Phdr>(file_, elf_.e_phoff + i * sizeof(Elf32_Phdr)));
        int loads = 0;
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            const Elf32_Phdr& segment = segments_[i];
            if (segment.p_type != PT_LOAD) continue;
            const std::string name = "load segment " + std::to_string(++loads);
            // Keeps a segment's file bytes a leading part of its memory, so whatever loadedAt
            // finds in the file bytes also lies in the loaded image.
            if (segment.p_filesz > segment.p_memsz) return name + " has more file bytes than memory";
            // An end of exactly 2^32 is allowed: 0x1000 bytes at 0xfffff000 pass, one byte more
            // does not.
            if (Offset{segment.p_vaddr} + segment.p_memsz > Offset{1} << 32)
                return name + " reaches beyond the 32-bit address space";
            // dynamicSection later reads the file at offsets that loadedAt derives from these
            // fields, and it relies on this test for their bounds.
            if (!insideFile(segment.p_offset, segment.p_filesz))
                return pastTheEnd(name, Number::one, segment.p_offset, segment.p_filesz, file_.size());
        }
        if (loads == 0) return "it has no load segments";
        // The loader reads or protects what these describe in the loaded image.
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            const Elf32_Phdr& segment = segments_[i];
            // Load segments were tested above; the others skipped here describe no bytes of the
            // image, PT_GNU_STACK carrying only the stack's rights.
            if (segment.p_type == PT_LOAD || segment.p_type == PT_NULL || segment.p_type == PT_GNU_STACK ||
                segment.p_memsz == 0)
                continue;
            if (!loadedAt(segment.p_vaddr, segment.p_memsz, false))
                return "program header " + std::to_string(i + 1) + " (" + segmentName(segment.p_type) +
                       ") lies outside the load segments";
        }
        return {};
    }

    // Whether the image bytes from `address` on lie in one load segment: in
    // its file bytes, or anywhere in its memory. Gives their file offset.
    bool loadedAt(Offset address, Offset size, bool fromFile, Offset* fileOffset = nullptr) const {
        for (const Elf32_Phdr& segment : segments_) {
            if (segment.p_type != PT_LOAD) continue;
            const Offset length = fromFile ? segment.p_filesz : segment.p_memsz;
            // The address is compared first, so the subtraction below cannot go under zero. A
            // range that crosses from one segment into an adjoining one is refused.
            if (address < segment.p_vaddr || address + size > Offset{segment.p_vaddr} + length) continue;
            // With a segment at address 0x1000 whose bytes start at file offset 0x400, address
            // 0x1100 gives offset 0x500.
            if (fileOffset != nullptr) *fileOffset = segment.p_offset + (address - segment.p_vaddr);
            return true;
        }
        return false;
    }

    std::string dynamicSection() {
        const Elf32_Phdr* dynamic = nullptr;
        // Does not stop at the first match, so with several PT_DYNAMIC headers the last one
        // counts.
        for (const Elf32_Phdr& segment : segments_)
            if (segment.p_type == PT_DYNAMIC) dynamic = &segment;
        if (dynamic == nullptr) return "it has no dynamic section";
        Offset at = 0;
        // The file bytes are required, not just the memory, because the entries are read from the
        // file below.
        if (!loadedAt(dynamic->p_vaddr, dynamic->p_memsz, true, &at))
            return "its dynamic section lies outside the file bytes of its load segments";
        std::vector<Elf32_Dyn> entries;
        for (Offset read = 0;; read += sizeof(Elf32_Dyn)) {
            // Tested before each read, since only a DT_NULL entry ends the loop. With 20 bytes,
            // the entries at 0 and 8 are read and one at 16 would need 24, so the missing end is
            // reported.
            if (read + sizeof(Elf32_Dyn) > dynamic->p_memsz) return "its dynamic section has no end entry";
            entries.push_back(recordAt<Elf32_Dyn>(file_, at + read));
            if (entries.back().d_tag == DT_NULL) break;
        }
        const auto valueOf = [&](Elf32_Sword tag) -> Offset {
            for (const Elf32_Dyn& entry : entries)
                if (entry.d_tag == tag) return entry.d_un.d_val;
            return 0;
        };
        for (const AddressEntry& wanted : addressEntries) {
            for (const Elf32_Dyn& entry : entries) {
                if (entry.d_tag != wanted.tag) continue;
                // A table without a size entry is tested by its first byte alone, hence the 1.
                const Offset size = wanted.sizeTag != 0 ? valueOf(wanted.sizeTag) : 1;
                if (!loadedAt(entry.d_un.d_ptr, size, false))
                    return "its dynamic entry " + std::string(wanted.name) +
                           " points outside the load segments";
            }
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
        // Guards the indexing of `sections` below. It also turns away the escape value SHN_XINDEX,
        // 0xffff, which no 16-bit section count exceeds.
        if (elf_.e_shstrndx >= elf_.e_shnum)
            return "its section name table is section " + std::to_string(elf_.e_shstrndx) + " of only " +
                   std::to_string(elf_.e_shnum);
        std::vector<Elf32_Shdr> sections;
        for (std::size_t i = 0; i < elf_.e_shnum; ++i)
            sections.push_back(recordAt<Elf32_Shdr>(file_, elf_.e_shoff + i * sizeof(Elf32_Shdr)));
        const auto placementProblem = [&](const Elf32_Shdr& section, const std::string& name) {
            // A SHT_NOBITS section takes up no room in the file, so its offset and size are not
            // held against the file's length.
            if (section.sh_type == SHT_NOBITS || insideFile(section.sh_offset, section.sh_size))
                return std::string();
            return pastTheEnd("its section " + name, Number::one, section.sh_offset, section.sh_size,
                              file_.size());
        };
        // Call only after placementProblem has passed the section: subspan does not check its
        // bounds.
        const auto bytesOf = [&](const Elf32_Shdr& section) {
            return section.sh_type == SHT_NOBITS ? std::span<const std::uint8_t>{}
                                                 : file_.subspan(section.sh_offset, section.sh_size);
        };
        // The name table is placed first because every other section's name is read from it.
        // Should it be SHT_NOBITS, it has no bytes and the first name lookup fails.
        const Elf32_Shdr& nameTable = sections[elf_.e_shstrndx];
        if (auto problem = placementProblem(nameTable, "name table"); !problem.empty()) return problem;
        const auto names = bytesOf(nameTable);
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const Elf32_Shdr& section = sections[i];
            // The search for the closing zero stops at the table's end: in a table of 100 bytes, a
            // name at 96 must end within 4 bytes. The offset is compared first so that the
            // remaining length cannot wrap.
            const void* end = section.sh_name < names.size() ? std::memchr(names.data() + section.sh_name, 0,
                                                                           names.size() - section.sh_name)
                                                             : nullptr;
            if (end == nullptr)
                return "the name of its section " + std::to_string(i) +
                       " lies outside the section name table";
            std::string name(reinterpret_cast<const char*>(names.data()) + section.sh_name,
                             static_cast<const char*>(end));
            // A section with an empty name is reported by its index instead.
            if (auto problem = placementProblem(section, name.empty() ? std::to_string(i) : name);
                !problem.empty())
                return problem;
            image_.sections.push_back({std::move(name), bytesOf(section)});
        }
        return {};
    }

    std::span<const std::uint8_t> file_;
    // Zeroed until header() has found the file long enough to copy it.
    Elf32_Ehdr elf_{};
    // All program headers in file order, not only the load segments, so each user filters by type.
    std::vector<Elf32_Phdr> segments_;
    ElfImage image_;
};

}  // namespace

// The first section of that name wins. The pointer leads into this image's own list and lasts only
// as long as that list is unchanged.
const ElfSection* ElfImage::section(const std::string& name) const {
    for (const ElfSection& candidate : sections)
        if (candidate.name == name) return &candidate;
    return nullptr;
}

std::variant<ElfImage, std::string> checkElfImage(std::span<const std::uint8_t> file) {
    return ElfChecker(file).check();
}

}  // namespace host
