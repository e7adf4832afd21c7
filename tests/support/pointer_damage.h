// Records whose pointers lead outside the module, made by changing one word
// of a good module's file: found by loading the good module once and
// turning the addresses of its record fields into file offsets.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "module_copies.h"

namespace pointer_damage {

using module_copies::Bytes;

// Words of the file changed (one, or each that holds the same pointer):
// pointed at another part of the module, or with the top byte flipped so
// that they lead far outside.
struct PointerPatch {
    std::string label;
    std::vector<std::size_t> fileOffsets;
    std::optional<std::uint32_t> word;  // none: flip the top byte
    std::vector<std::string> says;      // parts of the message that names the damage
};

// The patches every module can take (its linkage, header, tree root and
// mouse list) and, for the fixture, patches of the records it knows.
std::vector<PointerPatch> pointerPatches(const std::string& path, const Bytes& file, bool fixture);

Bytes patched(const Bytes& file, const PointerPatch& patch);

}  // namespace pointer_damage
