// Records whose pointers lead outside the module, made by patching one word
// of a good module's file: the host names the record and the field and
// stops, where it would otherwise crash while it walks them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "module_copies.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using module_copies::Bytes;

void* exported(const host::Panel& panel, const char* name) {
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(panel.resourceHandle()), name));
#else
    return dlsym(panel.resourceHandle(), name);
#endif
}

// One word of the file changed: pointed at another part of the module, or
// with one byte flipped so that it leads far outside.
struct Patch {
    std::string label;
    std::size_t fileOffset;
    std::optional<std::uint32_t> word;  // none: flip the top byte
    std::vector<std::string> says;
};

class PatchList {
public:
    PatchList(const Bytes& file, const host::Panel& panel) : layout_(file, panel.resourceHandle()) {}
    void flip(const std::string& label, const void* field, std::vector<std::string> says) {
        patches.push_back({label, layout_.fileOffsetOf(field), std::nullopt, std::move(says)});
    }
    void pointAt(const std::string& label, const void* field, const void* target,
                 std::vector<std::string> says) {
        patches.push_back(
            {label, layout_.fileOffsetOf(field), layout_.linkedAddressOf(target), std::move(says)});
    }
    std::vector<Patch> patches;

private:
    module_copies::LoadedLayout layout_;
};

template <typename Function>
const void* code(Function function) {
    return reinterpret_cast<const void*>(function);
}

// The patches every module can take: its linkage, header, tree root and mouse list.
void addModulePatches(PatchList& list, const host::Panel& panel) {
    auto* linkage = static_cast<gauge::Linkage*>(exported(panel, "Linkage"));
    const gauge::GaugeHeader& header = panel.header();
    list.flip("gauge-list", &linkage->gauges[0], {"Linkage's gauge list entry 1 points outside the module"});
    list.flip("name", &header.name, {"the gauge header's name points outside the module"});
    list.flip("element-cell", &header.elementCell,
              {"the gauge header's element cell points outside the module"});
    list.flip("root", header.elementCell, {"the root element in the element cell points outside the module"});
    list.pointAt("update-routine", &header.update, &header,
                 {"the gauge header's update routine points outside the module's code"});
    const gauge::ElementHeader* root = panel.element(0).record;
    const std::string rootName =
        "element 1 (static image, resource " + std::to_string(root->resourceId) + ")";
    list.flip("next-list", &root->nextList, {rootName + ": next list points outside the module"});
    list.flip("next-entry", &root->nextList[0], {rootName + ": next list entry 1 points outside the module"});
    list.pointAt("entry-into-code", &root->nextList[0], code(header.update),
                 {rootName + ": next list entry 1 points into read-only memory of the module"});
    const auto places = module_copies::wordsHolding(panel.resourceHandle(), panel.mouseAreas());
    ASSERT_EQ(places.size(), 1u) << "the mouse list's address should be held once, by the gauge's parts";
    list.flip("mouse-list", places[0],
              {"the mouse-area list points outside the module", "(in the install routine)"});
}

// Patches of the fixture's own records, whose tree and mouse list it knows.
void addFixturePatches(PatchList& list, const host::Panel& panel) {
    const auto* modeLamp = panel.element(fixture::modeLamp).record;
    list.pointAt(
        "cycle", &modeLamp->nextList[0], panel.element(fixture::pointer).record,
        {"element 8 (icon, resource 600): next list entry 1 leads back to element 2, an element above "
         "it: the tree has a cycle"});
    const auto* needle =
        reinterpret_cast<const gauge::NeedleElement*>(panel.element(fixture::pointer).record);
    list.pointAt("needle-callback", &needle->callback, &panel.header(),
                 {"element 2 (needle, resource 200): callback points outside the module's code"});
    const auto* card = reinterpret_cast<const gauge::SpriteElement*>(panel.element(fixture::card).record);
    list.flip("sprite-callback", &card->rotation.callback,
              {"element 6 (sprite, resource 400): rotation source callback points outside the module"});
    list.flip("mouse-callback", &panel.mouseAreas()[1].callback,
              {"mouse area 2: callback points outside the module"});
}

struct ModuleCase {
    const char* path;
    bool fixture;
};

class PointersLeadingOutside : public testing::TestWithParam<ModuleCase> {};

TEST_P(PointersLeadingOutside, AreNamedByRecordAndFieldAndNothingStaysLoaded) {
    const std::string original = GetParam().path;
    const Bytes file = module_copies::readFile(original);
    std::vector<Patch> patches;
    {
        host::Panel good(original);
        good.start();
        PatchList list(file, good);
        addModulePatches(list, good);
        if (GetParam().fixture) addFixturePatches(list, good);
        patches = list.patches;
    }
    ASSERT_FALSE(patches.empty());
    for (const Patch& patch : patches) {
        Bytes damaged = file;
        const std::uint32_t before = module_copies::read32(file, patch.fileOffset);
        module_copies::write32(damaged, patch.fileOffset, patch.word.value_or(before ^ 0x40000000u));
        const module_copies::ScratchModule copy(original, patch.label, damaged);
        const std::string message = module_copies::loadError(copy.path());
        EXPECT_EQ(message.rfind(copy.path() + ": ", 0), 0u) << patch.label << ": " << message;
        for (const std::string& part : patch.says)
            EXPECT_NE(message.find(part), std::string::npos) << patch.label << ": " << message;
        EXPECT_FALSE(module_copies::isLoaded(copy.path())) << patch.label;
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, PointersLeadingOutside,
                         testing::Values(ModuleCase{MODULE_FIXTURE, true}, ModuleCase{MODULE_OSTREL, false},
                                         ModuleCase{MODULE_PELMAR, false}));

}  // namespace
