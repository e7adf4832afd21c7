// Native module files cut short or with one header or resource field
// patched: each ends in a clear error that names the file and the damage,
// found before the dynamic loader maps anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elf_damage.h"
#include "gauge_deliverables.h"
#include "module_copies.h"

namespace {

using elf_damage::Layout;
using module_copies::Bytes;

std::string errorOfCopy(const std::string& original, const std::string& label, const Bytes& bytes) {
    const module_copies::ScratchModule copy(original, label, bytes);
    const std::string message = module_copies::loadError(copy.path());
    EXPECT_EQ(message.rfind(copy.path() + ": ", 0), 0u) << label << ": " << message;
    EXPECT_FALSE(module_copies::isLoaded(copy.path())) << label;
    return message;
}

class DamagedFiles : public testing::TestWithParam<const char*> {};

TEST_P(DamagedFiles, CutShortAtAnyLength) {
    const Bytes file = module_copies::readFile(GetParam());
    const Layout layout(file);
    ASSERT_EQ(layout.elf.e_shoff + layout.sections.size() * sizeof(Elf32_Shdr), file.size())
        << "the cases expect the section headers to end the file, as objcopy leaves them";
    for (const std::size_t length : elf_damage::cutLengths(file, layout)) {
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string message = errorOfCopy(GetParam(), "cut-" + std::to_string(length), cut);
        EXPECT_NE(message.find(elf_damage::cutProblem(layout, length)), std::string::npos)
            << "cut at " << length << ": " << message;
    }
}

TEST_P(DamagedFiles, EveryPatchedFieldIsNamed) {
    const Bytes file = module_copies::readFile(GetParam());
    const Layout layout(file);
    for (const elf_damage::FieldPatch& patch : elf_damage::fieldPatches()) {
        Bytes damaged = file;
        const std::string says = patch.apply(damaged, layout);
        const std::string message = errorOfCopy(GetParam(), patch.label, damaged);
        EXPECT_NE(message.find(says), std::string::npos) << patch.label << ": " << message;
    }
}

// The navigation display needs the C library: its needed library, symbol
// versions and PLT relocations are damaged as the others cannot be.
TEST(DamagedImports, EveryPatchedFieldIsNamed) {
    const Bytes file = module_copies::readFile(MODULE_NAVIGATION_DISPLAY);
    const Layout layout(file);
    for (const elf_damage::FieldPatch& patch : elf_damage::importPatches()) {
        Bytes damaged = file;
        const std::string says = patch.apply(damaged, layout);
        const std::string message = errorOfCopy(MODULE_NAVIGATION_DISPLAY, patch.label, damaged);
        EXPECT_NE(message.find(says), std::string::npos) << patch.label << ": " << message;
    }
}

// The fixture and every gauge module.
std::vector<const char*> everyModule() {
    std::vector<const char*> paths{MODULE_FIXTURE};
    for (const auto& module : gauge_modules::deliverables) paths.push_back(module.path);
    return paths;
}

INSTANTIATE_TEST_SUITE_P(Modules, DamagedFiles, testing::ValuesIn(everyModule()));

}  // namespace
