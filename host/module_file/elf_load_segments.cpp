/*
 * Keeps copies of the PT_LOAD program headers and answers each question about an address by
 * scanning them in order.
 */
#include "host/module_file/elf_load_segments.h"

namespace host {
namespace {

// The range must lie whole in the first `length` bytes of this one segment: with p_vaddr 0x1000
// and length 0x200, 16 bytes at 0x11f0 fit and 17 do not. Callers pass p_filesz to ask about file
// bytes and p_memsz about memory.
bool within(const Elf32_Phdr& segment, std::uint64_t address, std::uint64_t size, std::uint64_t length) {
    return address >= segment.p_vaddr && address + size <= std::uint64_t{segment.p_vaddr} + length;
}

}  // namespace

ElfLoadSegments::ElfLoadSegments(std::span<const Elf32_Phdr> programHeaders) {
    for (const Elf32_Phdr& segment : programHeaders)
        if (segment.p_type == PT_LOAD) loads_.push_back(segment);
}

std::optional<std::uint64_t> ElfLoadSegments::fileOffsetOf(std::uint64_t address, std::uint64_t size) const {
    // With p_vaddr 0x1000 and p_offset 0x400, address 0x1010 gives file offset 0x410.
    for (const Elf32_Phdr& segment : loads_)
        if (within(segment, address, size, segment.p_filesz))
            return std::uint64_t{segment.p_offset} + (address - segment.p_vaddr);
    return std::nullopt;
}

bool ElfLoadSegments::inMemory(std::uint64_t address, std::uint64_t size) const {
    for (const Elf32_Phdr& segment : loads_)
        if (within(segment, address, size, segment.p_memsz)) return true;
    return false;
}

bool ElfLoadSegments::inWritable(std::uint64_t address, std::uint64_t size) const {
    for (const Elf32_Phdr& segment : loads_)
        if ((segment.p_flags & PF_W) != 0 && within(segment, address, size, segment.p_memsz)) return true;
    return false;
}

bool ElfLoadSegments::inCode(std::uint64_t address) const {
    for (const Elf32_Phdr& segment : loads_)
        if ((segment.p_flags & PF_X) != 0 && within(segment, address, 1, segment.p_memsz)) return true;
    return false;
}

}  // namespace host
