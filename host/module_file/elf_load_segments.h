// The load segments of a native module file, as the dynamic loader will
// place them: where an address of the image comes from in the file, and
// whether it is in memory at all or in the module's code.
#pragma once

#include <elf.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace host {

class ElfLoadSegments {
public:
    // Only the PT_LOAD entries of the program headers count.
    explicit ElfLoadSegments(std::span<const Elf32_Phdr> programHeaders);

    // The file offset of the `size` bytes at image address `address`, when
    // they all lie in the file bytes of one segment.
    std::optional<std::uint64_t> fileOffsetOf(std::uint64_t address, std::uint64_t size) const;
    // Whether the `size` bytes at `address` lie in the memory of one segment.
    bool inMemory(std::uint64_t address, std::uint64_t size) const;
    // Whether the `size` bytes at `address` lie in the memory of one writable segment.
    bool inWritable(std::uint64_t address, std::uint64_t size) const;
    // Whether `address` lies in the memory of an executable segment.
    bool inCode(std::uint64_t address) const;

private:
    std::vector<Elf32_Phdr> loads_;
};

}  // namespace host
