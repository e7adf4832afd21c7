// Records whose pointers lead outside the module, made by patching one word
// of a good module's file: the host names the record and the field and
// stops, where it would otherwise crash while it walks them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gauge_deliverables.h"
#include "module_copies.h"
#include "pointer_damage.h"

namespace {

struct ModuleCase {
    const char* path;
    bool fixture;
};

class PointersLeadingOutside : public testing::TestWithParam<ModuleCase> {};

TEST_P(PointersLeadingOutside, AreNamedByRecordAndFieldAndNothingStaysLoaded) {
    const std::string original = GetParam().path;
    const module_copies::Bytes file = module_copies::readFile(original);
    const auto patches = pointer_damage::pointerPatches(original, file, GetParam().fixture);
    ASSERT_FALSE(patches.empty());
    for (const pointer_damage::PointerPatch& patch : patches) {
        const module_copies::ScratchModule copy(original, patch.label, pointer_damage::patched(file, patch));
        const std::string message = module_copies::loadError(copy.path());
        EXPECT_EQ(message.rfind(copy.path() + ": ", 0), 0u) << patch.label << ": " << message;
        for (const std::string& part : patch.says)
            EXPECT_NE(message.find(part), std::string::npos) << patch.label << ": " << message;
        EXPECT_FALSE(module_copies::isLoaded(copy.path())) << patch.label;
    }
}

// The fixture, whose own records are patched too, and every gauge module.
std::vector<ModuleCase> everyModule() {
    std::vector<ModuleCase> cases{{MODULE_FIXTURE, true}};
    for (const auto& module : gauge_modules::deliverables) cases.push_back({module.path, false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Modules, PointersLeadingOutside, testing::ValuesIn(everyModule()));

}  // namespace
