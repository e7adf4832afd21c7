/*
 * Extracts bitmaps from compiled resource data, and a named section from an ELF file.
 * readBitmapResources() walks the entries from front to back, using the two sizes that open each
 * one to find its header, its data and the next entry. readElfSection() finds the section by its
 * name in the table of section names and returns its bytes. Both give an error text in place of a
 * result when the input does not fit the format.
 */
#include "resource_file.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace host {
namespace {

constexpr std::uint16_t bitmapType = 2;  // RT_BITMAP

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t value;
    // Copies the bytes because an offset need not be aligned for a 32-bit read. The caller checks
    // the range, and the value is taken in the machine's own byte order.
    std::memcpy(&value, &bytes[at], sizeof value);
    return value;
}

std::uint16_t read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint16_t value;
    std::memcpy(&value, &bytes[at], sizeof value);
    return value;
}

// A type or name field: 0xFFFF then a 16-bit ordinal, or a zero-ended UTF-16
// string. Returns the ordinal, or -1 for a string; advances `at`.
int readNameOrOrdinal(std::span<const std::uint8_t> header, std::size_t& at, bool& ok) {
    // -1 also stands for a string, so only `ok` tells damage apart from a valid name.
    if (at + 2 > header.size()) return ok = false, -1;
    if (read16(header, at) == 0xFFFF) {
        if (at + 4 > header.size()) return ok = false, -1;
        const int ordinal = read16(header, at + 2);
        at += 4;
        return ordinal;
    }
    while (at + 2 <= header.size() && read16(header, at) != 0) at += 2;
    // The loop also stops at the end of the header; reaching it without a zero means the string
    // was cut short.
    if (at + 2 > header.size()) return ok = false, -1;
    at += 2;
    return -1;
}

}  // namespace

std::variant<BitmapTable, std::string> readBitmapResources(std::span<const std::uint8_t> file) {
    BitmapTable bitmaps;
    std::size_t at = 0;
    while (at + 8 <= file.size()) {
        const std::uint32_t dataSize = read32(file, at);
        const std::uint32_t headerSize = read32(file, at + 4);
        // Sixteen bytes are the two sizes plus two ordinal fields of four bytes each, the least a
        // header can hold.
        if (headerSize < 16 || at + headerSize > file.size() || at + headerSize + dataSize > file.size())
            return std::string("damaged resource entry");
        const auto header = file.subspan(at, headerSize);
        std::size_t field = 8;
        bool ok = true;
        // The type comes before the name, and the first call leaves `field` at the start of the
        // second.
        const int type = readNameOrOrdinal(header, field, ok);
        const int name = readNameOrOrdinal(header, field, ok);
        if (!ok) return std::string("damaged resource header");
        if (type == bitmapType && name >= 0) {
            const auto data = file.subspan(at + headerSize, dataSize);
            // If an id occurs twice, the later entry replaces the earlier one.
            bitmaps[name].assign(data.begin(), data.end());
        }
        at += headerSize + dataSize;
        // Entries start on multiples of four: a 32-byte header with 10 bytes of data ends at 42,
        // and the next entry begins at 44.
        at = (at + 3) & ~std::size_t{3};
    }
    return bitmaps;
}

std::variant<std::vector<std::uint8_t>, std::string> readElfSection(const std::string& path,
                                                                    const std::string& section) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return std::string("cannot be read");
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(stream), {}};
    if (file.size() < sizeof(Elf32_Ehdr) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
        file[EI_CLASS] != ELFCLASS32)
        return std::string("is no 32-bit ELF file");
    Elf32_Ehdr elf;
    std::memcpy(&elf, file.data(), sizeof elf);
    const auto sectionAt = [&](std::size_t index, Elf32_Shdr& out) {
        const std::size_t at = elf.e_shoff + index * sizeof(Elf32_Shdr);
        if (elf.e_shentsize != sizeof(Elf32_Shdr) || at + sizeof out > file.size()) return false;
        std::memcpy(&out, &file[at], sizeof out);
        // A section of type SHT_NOBITS takes up no bytes in the file, so its offset and size are
        // not held against the file's length.
        return out.sh_type == SHT_NOBITS || out.sh_offset + out.sh_size <= file.size();
    };
    Elf32_Shdr names;
    if (elf.e_shstrndx >= elf.e_shnum || !sectionAt(elf.e_shstrndx, names))
        return std::string("has a damaged section table");
    for (std::size_t i = 0; i < elf.e_shnum; ++i) {
        Elf32_Shdr candidate;
        if (!sectionAt(i, candidate)) return std::string("has a damaged section table");
        const std::size_t nameAt = names.sh_offset + candidate.sh_name;
        if (candidate.sh_name >= names.sh_size || nameAt >= file.size()) continue;
        const char* name = reinterpret_cast<const char*>(&file[nameAt]);
        const std::size_t room = names.sh_offset + names.sh_size - nameAt;
        // The lengths are compared first, so a section whose name merely begins with the wanted
        // one does not match.
        if (strnlen(name, room) == section.size() &&
            section.compare(0, section.size(), name, section.size()) == 0)
            return std::vector<std::uint8_t>(file.begin() + candidate.sh_offset,
                                             file.begin() + candidate.sh_offset + candidate.sh_size);
    }
    return "has no " + section + " section";
}

}  // namespace host
