// Damage to a native module file of the kinds a half-copied or patched
// file shows: where its headers, segments and resources lie, cuts at a
// sample of lengths and one-field patches, each with the part of the
// message that names the damage.
#pragma once

#include <elf.h>

#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "module_copies.h"

namespace elf_damage {

using module_copies::Bytes;

struct ResourceEntry {
    std::size_t at;  // in the resources
    std::uint32_t dataSize;
    std::uint32_t headerSize;
    int type;  // ordinals only: what the resource compiler writes for our scripts
    int name;
};

// Where the headers, segments and resources of a good module file lie.
struct Layout {
    explicit Layout(const Bytes& file);
    std::size_t fileOffsetOfEntry(std::size_t entry) const;
    std::size_t firstBitmapEntry() const;
    std::size_t programHeader(Elf32_Word type) const;
    std::size_t programHeaderAt(std::size_t index) const;
    std::size_t sectionHeaderAt(std::size_t index) const;
    std::size_t dynamicEntryAt(const Bytes& file, Elf32_Sword tag) const;
    std::uint32_t dynamicValue(const Bytes& file, Elf32_Sword tag) const;
    std::size_t dynamicEntryNumber(const Bytes& file, Elf32_Sword tag) const;  // from 1, as readelf counts
    std::size_t dynamicSymbolNamed(const Bytes& file, const std::string& name) const;  // its index
    std::size_t firstCodeSegment() const;                                              // its program header
    std::size_t fileOffsetOfAddress(std::uint32_t address) const;  // in a load segment's file bytes
    std::size_t dynamicSymbolCount() const;

    Elf32_Ehdr elf;
    std::vector<Elf32_Phdr> segments;
    std::vector<Elf32_Shdr> sections;
    std::size_t resourceSection = 0;
    std::vector<ResourceEntry> entries;
};

// Lengths across the file: inside the headers, inside every load segment
// and its ends, around the section headers, and a stride over the rest.
std::set<std::size_t> cutLengths(const Bytes& file, const Layout& layout);
// The part of the message that names what a cut at `length` leaves out.
std::string cutProblem(const Layout& layout, std::size_t length);

// One patch: it changes the bytes and gives the part of the message that
// names the damage.
struct FieldPatch {
    const char* label;
    std::function<std::string(Bytes&, const Layout&)> apply;
};
std::span<const FieldPatch> fieldPatches();
// Patches to what a module imports from the C library: its needed library,
// symbol versions and PLT relocations, for a module that has them.
std::span<const FieldPatch> importPatches();

}  // namespace elf_damage
