// The numbers the simulator reads as fixed values, written here as the
// simulator's interface gives them and read from each loaded module's own
// bytes. Our host and the modules share their constants, so a wrong one
// passes every test that runs a module in our host; this one runs each
// module's gauge routines against a table of operations of its own, which
// knows each operation only by its slot number written below.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gauge_deliverables.h"
#include "host/loaded_module/module_library.h"
#include "host/panel/panel.h"

namespace {

using Word = std::uint32_t;

Word wordAt(const void* record, int index) {
    Word word;
    std::memcpy(&word, static_cast<const unsigned char*>(record) + 4 * index, sizeof word);
    return word;
}

const void* addressAt(const void* record, int index) {
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(wordAt(record, index)));
}

// The twelve operations the modules call, by slot, with their argument words.
struct Slot {
    int number;
    int argumentWords;
};
constexpr Slot queryElements{24, 1}, installElements{25, 2}, initializeElements{26, 1}, updateElements{27, 1},
    generateElements{28, 2}, drawElements{29, 1}, killElements{31, 1}, installMouseAreas{32, 3},
    registerMouseAreas{33, 2}, unregisterMouseAreas{34, 2}, initializeVariable{38, 1}, lookupVariable{40, 1};
constexpr Slot operations[] = {queryElements,        installElements,    initializeElements,
                               updateElements,       generateElements,   drawElements,
                               killElements,         installMouseAreas,  registerMouseAreas,
                               unregisterMouseAreas, initializeVariable, lookupVariable};

constexpr int argumentWordsOf(int slot) {
    for (const Slot& operation : operations)
        if (operation.number == slot) return operation.argumentWords;
    return 0;
}

struct Call {
    int slot;
    std::vector<Word> arguments;
};

// The calls a routine made, and those it is to make. A call out of that
// order cannot return (its slot's argument count may not be the one the
// module pushed), so it leaves the routine at once.
std::vector<Call> calls;
std::vector<int> expectedSlots;
std::jmp_buf leaveRoutine;

void note(int slot, std::vector<Word> arguments) {
    const std::size_t at = calls.size();
    calls.push_back({slot, std::move(arguments)});
    if (at >= expectedSlots.size() || expectedSlots[at] != slot) std::longjmp(leaveRoutine, 1);
}

template <int slot>
void GAUGE_CALL noWords() {
    note(slot, {});
}
template <int slot>
void GAUGE_CALL oneWord(Word a) {
    note(slot, {a});
}
template <int slot>
void GAUGE_CALL twoWords(Word a, Word b) {
    note(slot, {a, b});
}
template <int slot>
void GAUGE_CALL threeWords(Word a, Word b, Word c) {
    note(slot, {a, b, c});
}

template <int slot>
void* entryFor() {
    constexpr int words = argumentWordsOf(slot);
    if constexpr (words == 1) return reinterpret_cast<void*>(&oneWord<slot>);
    if constexpr (words == 2) return reinterpret_cast<void*>(&twoWords<slot>);
    if constexpr (words == 3) return reinterpret_cast<void*>(&threeWords<slot>);
    return reinterpret_cast<void*>(&noWords<slot>);
}

template <std::size_t... slots>
std::vector<void*> recordingTable(std::index_sequence<slots...>) {
    return {entryFor<static_cast<int>(slots)>()...};
}

// Runs `routine` and returns the slots it called; the calls keep their arguments.
template <typename Run>
std::vector<int> slotsCalledBy(std::vector<int> expected, Run routine) {
    calls.clear();
    expectedSlots = std::move(expected);
    if (setjmp(leaveRoutine) == 0) routine();
    std::vector<int> slots;
    for (const Call& call : calls) slots.push_back(call.slot);
    return slots;
}

std::vector<int> repeated(int slot, int times) {
    return std::vector<int>(static_cast<std::size_t>(times), slot);
}

std::vector<int> joined(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// What differs from gauge to gauge, as its records give it.
struct Facts {
    std::int32_t nominalWidth;
    int boundAtInstall;  // registered variables
    int boundAtInitialize;
    std::vector<Word> mouseAreaTypes;  // 1 parent, 2 child, 3 end of parent, 0 end
    std::string kinds;                 // in tree order: 0 static image, 1 needle, 2 string, 4 icon, 6 sprite
    std::vector<bool> hiddenAt2000FeetPerMinute;  // in tree order; empty: not looked at
};

// The navigation display's tree: background, arc overlay, 36 heading
// labels, the corner masks, the arc bearing pointers and selector knobs,
// the readouts, the mode knob, the rose and its deviation bars, the source
// panels and the wind arrow.
const std::string navigationDisplayKinds = "04" + std::string(36, '1') + "00" + "14" + "11111" + "4" +
                                           "2222222" + "4" + "1" + "66" + "11111" + "4" + "42424242" + "1";

const std::map<std::string, Facts> knownFacts = {
    {"system_display", {100, 0, 4, {1, 3, 0}, "04404", {}}},
    {"navigation_display", {189, 7, 0, {1, 2, 2, 2, 3, 0}, navigationDisplayKinds, {}}},
    {"vertical_speed", {11, 0, 0, {1, 3, 0}, "0442222", {false, false, false, true, true, true, true}}},
};

// A gauge the table does not know yet: the fixed values are checked all the
// same, the routines' calls with the counts our host finds; its width, mouse
// areas and kinds are held only to what every gauge's are, until its row
// is written above.
Facts factsFoundByTheHost(const char* path) {
    host::Panel panel(path);
    panel.install();
    const auto bound = [&] {
        int count = 0;
        for (const auto& call : panel.calls()) count += call.operation == host::Operation::initializeVariable;
        return count;
    };
    Facts facts{panel.header().nominalWidth, bound(), 0, {}, {}, {}};
    panel.initialize();
    facts.boundAtInitialize = bound() - facts.boundAtInstall;
    for (const gauge::MouseArea* area = panel.mouseAreas(); area != nullptr; ++area) {
        facts.mouseAreaTypes.push_back(static_cast<Word>(area->type));
        if (area->type == 0 || facts.mouseAreaTypes.size() == 16) break;
    }
    for (const host::InstalledElement& element : panel.elements())
        facts.kinds += std::to_string(wordAt(element.record, 0));
    return facts;
}

struct Module {
    const char* path;
    Facts facts;
    bool known;  // its facts written above; else found by our host, and not held to themselves
};

// Every gauge the build lists.
std::vector<Module> everyModule() {
    std::vector<Module> modules;
    for (const auto& deliverable : gauge_modules::deliverables) {
        const auto known = knownFacts.find(deliverable.target);
        const bool written = known != knownFacts.end();
        modules.push_back(
            {deliverable.path, written ? known->second : factsFoundByTheHost(deliverable.path), written});
    }
    return modules;
}

TEST(FixedValues, TheRecordsAndTheHostSlotsOfEveryModule) {
    const std::vector<void*> table = recordingTable(std::make_index_sequence<64>{});
    for (const Module& module : everyModule()) {
        SCOPED_TRACE(module.path);
        host::ModuleLibrary library(module.path);
        const void* linkage = library.symbol("Linkage");
        void* importTable = library.symbol("ImportTable");
        ASSERT_NE(linkage, nullptr);
        ASSERT_NE(importTable, nullptr);

        // Linkage: module identifier, three reserved words, one gauge and the list's end.
        EXPECT_EQ(wordAt(linkage, 0), 0x13u);
        for (const int reserved : {3, 4, 5}) EXPECT_EQ(wordAt(linkage, reserved), 0u) << reserved;
        EXPECT_EQ(wordAt(linkage, 7), 0u);
        // ImportTable: the host services entry, then the end entry (0, 0).
        EXPECT_EQ(wordAt(importTable, 0), 0x0Fu);
        EXPECT_EQ(wordAt(importTable, 1), 0u);
        EXPECT_EQ(wordAt(importTable, 2), 0u);
        EXPECT_EQ(wordAt(importTable, 3), 0u);
        // GaugeHeader: version, reserved word, nominal width, ten reserved words.
        const void* header = addressAt(linkage, 6);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(wordAt(header, 0), 610u);
        EXPECT_EQ(wordAt(header, 10), 0u);
        if (module.known) {
            EXPECT_EQ(static_cast<std::int32_t>(wordAt(header, 11)), module.facts.nominalWidth);
        }
        for (int reserved = 12; reserved < 22; ++reserved)
            EXPECT_EQ(wordAt(header, reserved), 0u) << reserved;

        const void* const tableAddress = table.data();
        std::memcpy(static_cast<unsigned char*>(importTable) + 4, &tableAddress, sizeof tableAddress);
        const auto routine = [&](int word) { return addressAt(header, word); };
        const auto run = [&](int word) { reinterpret_cast<void(GAUGE_CALL*)()>(routine(word))(); };
        const Word root = wordAt(addressAt(header, 2), 0);
        const Word resourceHandle = 0x5EED;

        const auto install = joined({{25}, repeated(38, module.facts.boundAtInstall), {32, 33}});
        EXPECT_EQ(
            slotsCalledBy(install,
                          [&] { reinterpret_cast<void(GAUGE_CALL*)(Word)>(routine(4))(resourceHandle); }),
            install);
        ASSERT_EQ(calls.size(), install.size());
        EXPECT_EQ(calls.front().arguments, (std::vector<Word>{root, resourceHandle}));
        const auto mouseAreas = calls.back().arguments[0];
        EXPECT_EQ(calls.back().arguments[1], reinterpret_cast<std::uintptr_t>(header));

        const auto initialize = joined({{26}, repeated(38, module.facts.boundAtInitialize)});
        EXPECT_EQ(slotsCalledBy(initialize, [&] { run(5); }), initialize);
        // Every registered variable bound is refreshed at each update.
        const auto update =
            joined({{27}, repeated(40, module.facts.boundAtInstall + module.facts.boundAtInitialize)});
        EXPECT_EQ(slotsCalledBy(update, [&] { run(6); }), update);
        EXPECT_EQ(slotsCalledBy({28}, [&] { reinterpret_cast<void(GAUGE_CALL*)(Word)>(routine(7))(7); }),
                  std::vector<int>{28});
        EXPECT_EQ(calls.at(0).arguments, (std::vector<Word>{root, 7}));
        EXPECT_EQ(slotsCalledBy({29}, [&] { run(8); }), std::vector<int>{29});
        EXPECT_EQ(slotsCalledBy({24}, [&] { run(3); }), std::vector<int>{24});

        // The mouse-area list as the host walks it; every mouse callback
        // returns 0 (each runs twice, so that a toggle ends as it was).
        const auto* area = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(mouseAreas));
        ASSERT_NE(area, nullptr);
        std::vector<Word> types;
        for (int i = 0; i < 16 && (types.empty() || types.back() != 0); ++i, area += 44) {
            types.push_back(wordAt(area, 0));
            if (const void* callback = addressAt(area, 9); callback != nullptr)
                for (int twice = 0; twice < 2; ++twice) {
                    std::int32_t result = -1;
                    EXPECT_EQ(slotsCalledBy({},
                                            [&] {
                                                result =
                                                    reinterpret_cast<std::int32_t(GAUGE_CALL*)(Word, Word)>(
                                                        callback)(0, 0);
                                            }),
                              std::vector<int>{});
                    EXPECT_EQ(result, 0) << "mouse area " << i;
                }
        }
        // A parent, its children, the parent's end and the list's end.
        ASSERT_GE(types.size(), 3u);
        EXPECT_EQ(types.front(), 1u);
        EXPECT_EQ(types[types.size() - 2], 3u);
        EXPECT_EQ(types.back(), 0u);
        for (std::size_t i = 1; i + 2 < types.size(); ++i) EXPECT_EQ(types[i], 2u) << "mouse area " << i;
        if (module.known) {
            EXPECT_EQ(types, module.facts.mouseAreaTypes);
        }

        const std::vector<int> kill = {34, 31};
        EXPECT_EQ(slotsCalledBy(kill, [&] { run(9); }), kill);
        EXPECT_EQ(
            calls.at(0).arguments,
            (std::vector<Word>{mouseAreas, static_cast<Word>(reinterpret_cast<std::uintptr_t>(header))}));
    }
}

// Through our host: the kind word of every element of the tree, and the
// Hidden bit (0x40000000) as the vertical speed scale's readouts set it
// below both readout ranges, 2,000 ft/min in token 65's units.
TEST(FixedValues, ElementKindsAndTheHiddenBit) {
    for (const Module& module : everyModule()) {
        SCOPED_TRACE(module.path);
        host::Panel panel(module.path);
        panel.start();
        panel.variables().setDouble(65, 2601);
        panel.runFrame();
        std::string kinds;
        std::vector<bool> hidden;
        for (const host::InstalledElement& element : panel.elements()) {
            kinds += std::to_string(wordAt(element.record, 0));
            hidden.push_back((wordAt(element.record, 12) & 0x40000000u) != 0);
        }
        // The root is a static image; every element one of the five kinds.
        ASSERT_FALSE(kinds.empty());
        EXPECT_EQ(kinds[0], '0');
        EXPECT_EQ(kinds.find_first_not_of("01246"), std::string::npos) << kinds;
        if (module.known) {
            EXPECT_EQ(kinds, module.facts.kinds);
        }
        if (!module.facts.hiddenAt2000FeetPerMinute.empty()) {
            EXPECT_EQ(hidden, module.facts.hiddenAt2000FeetPerMinute);
        }
    }
}

}  // namespace
