// Checks what the dynamic loader follows from a native module's dynamic
// section before it maps the file: the tables its entries point to, the
// places its relocations write, and the routines it calls at start and stop.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/module_file/elf_load_segments.h"

namespace host {

// What the rest of the file tells about the module.
struct DynamicContext {
    std::optional<std::uint64_t> symbolCount;  // of the dynamic symbols, when the section headers give it
    bool threadLocal = false;                  // whether a PT_TLS segment gives thread-local storage
};

// Empty when all of it lies inside the load segments; otherwise what is
// wrong. `dynamic` is the PT_DYNAMIC program header.
std::string dynamicProblem(std::span<const std::uint8_t> file, const ElfLoadSegments& segments,
                           const Elf32_Phdr& dynamic, const DynamicContext& context);

}  // namespace host
