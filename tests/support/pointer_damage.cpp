/*
 * Loads the good module through the host, reads its live records and turns the address of each
 * field to damage into an offset in the module's file. Each patch carries that offset, a
 * replacement word or none, and the message parts expected from loading the damaged copy. Patches
 * that need only the common records are gathered first, then those that rely on the fixture's
 * known tree. A separate step applies one patch to a copy of the file's bytes and needs no loaded
 * module.
 */
#include "pointer_damage.h"

#include <stdexcept>

#include "fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace pointer_damage {
namespace {

// Null when the module exports no such name.
void* exported(const host::Panel& panel, const char* name) {
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(panel.resourceHandle()), name));
#else
    return dlsym(panel.resourceHandle(), name);
#endif
}

// Fields and targets must be addresses in the module whose handle built the layout; a field that
// does not come from the file makes the lookup throw.
class PatchList {
public:
    PatchList(const Bytes& file, const host::Panel& panel) : layout_(file, panel.resourceHandle()) {}
    void flip(const std::string& label, const void* field, std::vector<std::string> says) {
        // With no word given, patched() damages whatever word it finds at the offset, so no target
        // is needed.
        patches.push_back(PointerPatch{label, {layout_.fileOffsetOf(field)}, std::nullopt, std::move(says)});
    }
    void pointAt(const std::string& label, const void* field, const void* target,
                 std::vector<std::string> says) {
        pointAllAt(label, {field}, target, std::move(says));
    }
    void pointAllAt(const std::string& label, const std::vector<const void*>& fields, const void* target,
                    std::vector<std::string> says) {
        // Every listed field gets the same word: the target's address as the file spells it, which
        // the loader then relocates like any good pointer.
        std::vector<std::size_t> offsets;
        for (const void* field : fields) offsets.push_back(layout_.fileOffsetOf(field));
        patches.push_back({label, offsets, layout_.linkedAddressOf(target), std::move(says)});
    }
    std::vector<PointerPatch> patches;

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
    // The header lies inside the module but is not code, so the expected complaint is about code,
    // not about leaving the module.
    list.pointAt("update-routine", &header.update, &header,
                 {"the gauge header's update routine points outside the module's code"});
    // The panel counts elements from 0 and the messages from 1.
    const gauge::ElementHeader* root = panel.element(0).record;
    const std::string rootName =
        "element 1 (static image, resource " + std::to_string(root->resourceId) + ")";
    list.flip("next-list", &root->nextList, {rootName + ": next list points outside the module"});
    list.flip("next-entry", &root->nextList[0], {rootName + ": next list entry 1 points outside the module"});
    list.pointAt("entry-into-code", &root->nextList[0], code(header.update),
                 {rootName + ": next list entry 1 points into read-only memory of the module"});
    list.pointAt("element-over-header", &root->nextList[0], &header,
                 {rootName + ": next list entry 1 points to a record that overlaps the gauge header"});
    // The flip below patches a single place, so a second holder would stay undamaged in the copy;
    // none or several end the test here.
    const auto places = module_copies::wordsHolding(panel.resourceHandle(), panel.mouseAreas());
    if (places.size() != 1)
        throw std::runtime_error("the mouse list's address should be held once, by the gauge's parts");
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
    // The host would write a bound variable's words over the gauge header.
    const auto* bound = inspection::variablesPassedTo(panel, host::Operation::initializeVariable).at(0);
    // All places that hold the variable's address change together, so that no undamaged copy of
    // the pointer is left.
    list.pointAllAt("variable-over-header", module_copies::wordsHolding(panel.resourceHandle(), bound),
                    &panel.header(), {"the variable handed to initializeVariable overlaps the gauge header"});
}

}  // namespace

std::vector<PointerPatch> pointerPatches(const std::string& path, const Bytes& file, bool fixture) {
    host::Panel good(path);
    // The patch lists read the panel's elements, mouse areas and recorded calls, so the module is
    // started before they are built.
    good.start();
    PatchList list(file, good);
    addModulePatches(list, good);
    if (fixture) addFixturePatches(list, good);
    // Patches hold offsets, words and strings but no pointers into the module, so they outlive the
    // panel.
    return list.patches;
}

Bytes patched(const Bytes& file, const PointerPatch& patch) {
    Bytes damaged = file;
    // Without a word, bit 30 is inverted: 0x10002000 becomes 0x50002000. The word is read from the
    // untouched file, so an offset listed twice would not flip back.
    for (const std::size_t at : patch.fileOffsets)
        module_copies::write32(damaged, at,
                               patch.word.value_or(module_copies::read32(file, at) ^ 0x40000000u));
    return damaged;
}

}  // namespace pointer_damage
