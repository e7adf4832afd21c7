// Checks what the dynamic loader follows from a native module's dynamic
// section before it maps the file: the tables its entries point to, the
// places its relocations write, and the routines it calls at start and stop.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "elf_load_segments.h"

namespace host {

// Empty when all of it lies inside the load segments; otherwise what is
// wrong. `dynamic` is the PT_DYNAMIC program header; `symbolCount` the
// number of dynamic symbols, when the section headers give it.
std::string dynamicProblem(std::span<const std::uint8_t> file, const ElfLoadSegments& segments,
                           const Elf32_Phdr& dynamic, std::optional<std::uint64_t> symbolCount);

}  // namespace host
