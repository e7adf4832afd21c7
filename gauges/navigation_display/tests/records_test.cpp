// The navigation display's records as the host reads them: the gauge
// header, the tree with every setting, the registered variables in their
// bind and refresh orders, and the mouse areas over the knobs.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "navigation_display_panel.h"
#include "panel_inspection.h"

namespace {

using namespace navigation_display_test;

// One expected element, whose place in the vector is its tree index. Tokens are compared for
// needles, icons, strings and sprites, and imageCount for icons alone, so an image row can leave
// both at nothing.
struct Row {
    int kind;
    int picture;
    int x, y;
    int offsetX, offsetY;
    std::uint32_t flags;
    // True expects a two-entry list in the record, key 1 with action 3 and then a pair of zeros;
    // false expects a null pointer.
    bool failureRecord;
    std::vector<int> tokens;        // the element's variables (sprites: x, y, rotation source)
    std::vector<std::size_t> next;  // tree indexes of its next list
    int imageCount = 0;             // icons
};

// Within this namespace string is a kind number, so the text type has to keep its std:: prefix.
constexpr int image = gauge::staticImageKind, needle = gauge::needleKind, string = gauge::stringKind,
              icon = gauge::iconKind, sprite = gauge::spriteKind;

// Rows 0 and 1, then the 36 labels, then 38 to 73.
std::vector<Row> expectedTree() {
    // The first two rows form a plain chain: 0 leads to 1, and 1 to 2, where the first label
    // lands.
    std::vector<Row> tree = {
        {image, 4096, 0, 0, 0, 0, 0x15, false, {}, {1}},
        {icon, 20480, 0, 45, 0, 0, 0x17, true, {0}, {2}, 1},
    };
    // Counts down from 34 to -1, which makes 36 rows. A label of 0 or more lands at index 36 -
    // label: 34 at index 2, 0 at index 36.
    for (int label = 34; label >= -1; --label) {
        // The last pass, -1, stands for label 35, so that label comes after label 0 at index 37
        // and not before label 34.
        const int shown = label < 0 ? 35 : label;
        // Label 35 has the lowest picture number, 8192, and the others follow it in order: label 0
        // gives 8193 and label 34 gives 8227.
        const int picture = shown == 35 ? 8192 : 8193 + shown;
        // The row is not in the vector yet, so size() is its own index and size() + 1 the index
        // after it. Taking this after push_back would point one row too far.
        std::vector<std::size_t> next = {tree.size() + 1};
        // The last label, at index 37, ends the plain chain and leads to two rows, 38 and 39.
        if (shown == 35) next = {38, 39};
        tree.push_back({needle, picture, 94, 175, 5, 143, 0x7, true, {81}, next});
    }
    // The first row here has index 38. Where a next list names several rows, its last entry is the
    // one that carries the tree on: 40 leads to 41 and 42, 41 ends there, and 42 leads to 43. The
    // numbers are absolute, so a row put in or taken out shifts each later index and the lists
    // that name it.
    const std::vector<Row> rest = {
        {image, 12289, 149, 60, 0, 0, 0x7, false, {}, {}},
        {image, 12288, 0, 60, 0, 0, 0x7, false, {}, {40}},
        {needle, 12320, 94, 175, 5, 130, 0x7, true, {25}, {41, 42}},
        {icon, 12368, 196, -63, 0, 0, 0x3, true, {0}, {}, 2},
        {needle, 12304, 94, 175, 5, 130, 0x7, true, {25}, {43}},
        {needle, 12321, 94, 175, 5, 130, 0x7, true, {59}, {44}},
        {needle, 12305, 94, 175, 5, 130, 0x7, true, {59}, {45, 46, 47}},
        {needle, 12336, 94, 175, 5, 130, 0x7, true, {39}, {}},
        {needle, 12352, 94, 175, 5, 130, 0x7, true, {39}, {}},
        {icon, 12368, 254, -63, 0, 0, 0x3, true, {0}, {48, 49}, 2},
        {string, -1, 25, 15, 0, 0, 0x4, true, {343, 0, 0}, {}},
        {string, -1, 5, 15, 0, 0, 0x4, true, {344, 0, 0}, {50, 51, 52, 53, 54}},
        {string, -1, 118, 6, 0, 0, 0x6, true, {47, 0, 0}, {}},
        {string, -1, 145, 6, 0, 0, 0x6, true, {45, 0, 0}, {}},
        {string, -1, 139, 17, 0, 0, 0x6, true, {31, 0, 0}, {}},
        {string, -1, 169, 17, 0, 0, 0x6, true, {31, 0, 0}, {}},
        {string, -1, 150, 28, 0, 0, 0x6, true, {31, 32, 0}, {55}},
        {icon, 20496, 193, -93, 0, 0, 0x3, false, {0}, {56}, 1},
        {needle, 20512, 92, 99, 80, 80, 0x7, true, {81}, {57}},
        {sprite, 20736, 31, 38, 94, 99, 0x7, true, {40, 0, 45}, {58}},
        {sprite, 20992, 31, 38, 94, 99, 0x7, true, {40, 0, 45}, {59}},
        {needle, 21248, 92, 99, 12, 62, 0x7, true, {45}, {60}},
        {needle, 21249, 92, 99, 12, 62, 0x7, true, {45}, {61}},
        {needle, 21250, 92, 99, 32, 2, 0x7, true, {45}, {62}},
        {needle, 21251, 92, 99, 5, 63, 0x7, true, {59}, {63}},
        {needle, 21252, 92, 99, 5, 63, 0x7, true, {39}, {64}},
        {icon, 20528, 84, 89, 0, 0, 0x7, true, {0}, {65, 66, 67, 68}, 1},
        {icon, 16400, 6, 156, 0, 0, 0x6, true, {0}, {}, 2},
        {string, -1, 14, 172, 0, 0, 0x6, true, {31, 0, 0}, {}},
        {icon, 16384, 14, 156, 0, 0, 0x6, true, {46}, {}, 2},
        {string, -1, 14, 164, 0, 0, 0x6, true, {47, 19, 0}, {69, 70, 71, 72}},
        {icon, 16403, 175, 156, 0, 0, 0x6, true, {0}, {}, 2},
        {string, -1, 136, 172, 0, 0, 0x6, true, {35, 0, 0}, {}},
        {icon, 16386, 150, 156, 0, 0, 0x6, true, {55}, {}, 2},
        {string, -1, 148, 164, 0, 0, 0x6, true, {56, 19, 0}, {73}},
        {needle, 21504, 14, 32, 2, 6, 0x7, true, {344}, {}},
    };
    // 2 + 36 + 36 gives 74 rows, the number that the test holds against elementCount before it
    // uses an index.
    tree.insert(tree.end(), rest.begin(), rest.end());
    return tree;
}

// Reads the tokens by the record's own kind, not by the expected one, since the cast from the
// header to the whole element fits only the matching kind. Needles and icons give one token and
// strings and sprites three, so unused variables appear in the expected rows as zeros.
std::vector<int> tokensOf(const gauge::ElementHeader& record) {
    switch (record.kind) {
        case gauge::needleKind:
            return {reinterpret_cast<const gauge::NeedleElement&>(record).variable.token};
        case gauge::iconKind:
            return {reinterpret_cast<const gauge::IconElement&>(record).variable.token};
        case gauge::stringKind: {
            const auto& s = reinterpret_cast<const gauge::StringElement&>(record);
            return {s.variables[0].token, s.variables[1].token, s.variables[2].token};
        }
        case gauge::spriteKind: {
            const auto& s = reinterpret_cast<const gauge::SpriteElement&>(record);
            return {s.x.variable.token, s.y.variable.token, s.rotation.variable.token};
        }
        // An image gives an empty list, as do kinds not named above.
        default:
            return {};
    }
}

// Compares the records as install leaves them; neither initialize nor update has run, so nothing
// here depends on a callback.
TEST(Records, GaugeHeaderAndEveryElementOfTheTree) {
    host::Panel panel(MODULE_NAVIGATION_DISPLAY);
    panel.install();
    EXPECT_EQ(panel.gaugeName(), "Vannick");
    EXPECT_EQ(panel.header().version, 610);
    EXPECT_EQ(panel.header().nominalWidth, 189);

    const std::vector<Row> tree = expectedTree();
    // Both sizes have to stop the test when they differ, because the loops below index the two
    // lists up to elementCount.
    ASSERT_EQ(tree.size(), elementCount);
    ASSERT_EQ(panel.elements().size(), elementCount);
    // Next lists hold record addresses. This map turns an address back into its tree index, so
    // that the links can be compared with the numbers in the expected rows.
    std::map<const gauge::ElementHeader*, std::size_t> indexOf;
    for (std::size_t i = 0; i < elementCount; ++i) indexOf[panel.element(i).record] = i;

    for (std::size_t i = 0; i < elementCount; ++i) {
        SCOPED_TRACE(testing::Message() << "tree index " << i);
        const gauge::ElementHeader& record = *panel.element(i).record;
        const Row& row = tree[i];
        EXPECT_EQ(record.kind, row.kind);
        EXPECT_EQ(record.resourceId, row.picture);
        EXPECT_EQ(record.positionX, row.x);
        EXPECT_EQ(record.positionY, row.y);
        EXPECT_EQ(record.offsetX, row.offsetX);
        EXPECT_EQ(record.offsetY, row.offsetY);
        EXPECT_EQ(record.imageFlags, row.flags);
        EXPECT_EQ(record.gauge, &panel.header());
        EXPECT_EQ(record.reserved[0], 0u);
        EXPECT_EQ(record.reserved[1], 0u);
        if (row.failureRecord) {
            // Fatal, because the lines after it read through the pointer.
            ASSERT_NE(record.failureRecord, nullptr);
            EXPECT_EQ(record.failureRecord[0].key, 1);
            EXPECT_EQ(record.failureRecord[0].action, 3);
            EXPECT_EQ(record.failureRecord[1].key, 0);
            EXPECT_EQ(record.failureRecord[1].action, 0);
        } else {
            EXPECT_EQ(record.failureRecord, nullptr);
        }
        if (row.kind != image) {
            EXPECT_EQ(tokensOf(record), row.tokens);
        }
        std::vector<std::size_t> next;
        // A null list and a list that starts with null both count as no successors, which matches
        // an empty next in the row. The order of the entries is compared too. An address that is
        // not one of the tree's elements makes at() throw, which fails the test.
        for (auto* const* entry = record.nextList; entry != nullptr && *entry != nullptr; ++entry)
            next.push_back(indexOf.at(*entry));
        EXPECT_EQ(next, row.next);
        if (row.kind == icon) {
            EXPECT_EQ(reinterpret_cast<const gauge::IconElement&>(record).imageCount, row.imageCount);
        }
        if (row.kind == needle) {
            const auto& n = reinterpret_cast<const gauge::NeedleElement&>(record);
            // The other needles repeat their position as the needle point, for example 94, 175 for
            // the labels. The wind arrow's point is 2, 0 while its position is 14, 32.
            const bool windArrowRow = i == windArrow;
            EXPECT_EQ(n.needlePointX, windArrowRow ? 2 : row.x);
            EXPECT_EQ(n.needlePointY, windArrowRow ? 0 : row.y);
            for (const auto word : n.settings) EXPECT_EQ(word, 0u);
            EXPECT_NE(n.callback, nullptr);
        }
    }
    // Every element has Hidden clear at load.
    for (std::size_t i = 0; i < elementCount; ++i) EXPECT_FALSE(panel.element(i).hidden()) << i;
}

// The set comparison fails both for a picture held but not used and for one used but not held. The
// count follows from the tree: 74 elements less 11 strings leave 63 first pictures, six icons and
// two sprites add a second one each, which makes 71, and the three shared pictures counted twice
// bring it to 68.
TEST(Records, SixtyEightPicturesExactlyThoseTheTreeUses) {
    host::Panel panel(MODULE_NAVIGATION_DISPLAY);
    panel.install();
    const std::set<int> used = inspection::bitmapsTheTreeUses(panel);
    EXPECT_EQ(used.size(), 68u);
    EXPECT_EQ(inspection::bitmapsTheModuleHolds(panel), used);
    // Shared pictures: 16403 ends one icon and starts another; both knobs share theirs.
    EXPECT_EQ(panel.element(leftSourceSymbol).pictures.at(1)->id, 16403);
    EXPECT_EQ(panel.element(rightSourceSymbol).pictures.at(0)->id, 16403);
    // Both knobs have the same two pictures, so the second knob adds none to the count. Their
    // numbers are 3 apart, as they are for the deviation bars.
    for (const std::size_t knob : {leftKnob, rightKnob}) {
        EXPECT_EQ(panel.element(knob).pictures.at(0)->id, 12368);
        EXPECT_EQ(panel.element(knob).pictures.at(1)->id, 12371);
    }
}

// Reads the text settings that the tree's rows leave out. Size, count and colours vary by string;
// the box height, background, font and format flags are the same for all of them.
TEST(Records, StringSettings) {
    struct Settings {
        std::size_t row;
        int width;
        int count;
        std::uint32_t foreground;
        std::uint32_t highlight;
    };
    constexpr std::uint32_t white = 0xFFFFFF, green = 0x00FF00;
    // Eleven entries, as many as the expected tree has string rows. The columns are box width,
    // character count, foreground and highlight. Only the identifier readout and the distance unit
    // have a highlight that differs from their foreground.
    const Settings strings[] = {
        {windSpeed, 16, 3, green, green},       {windDirection, 16, 3, green, green},
        {identReadout, 26, 4, white, green},    {courseReadout, 26, 4, green, green},
        {distanceReadout, 30, 5, green, green}, {distanceUnit, 13, 2, white, green},
        {timeReadout, 30, 5, green, green},     {leftDistance, 48, 8, white, white},
        {leftIdent, 26, 4, white, white},       {rightDistance, 48, 8, white, white},
        {rightIdent, 26, 4, white, white},
    };
    host::Panel panel(MODULE_NAVIGATION_DISPLAY);
    panel.install();
    for (const Settings& expected : strings) {
        SCOPED_TRACE(testing::Message() << "tree index " << expected.row);
        const auto& s = reinterpret_cast<const gauge::StringElement&>(*panel.element(expected.row).record);
        EXPECT_EQ(s.boxWidth, expected.width);
        EXPECT_EQ(s.boxHeight, 8);
        EXPECT_EQ(s.characterCount, expected.count);
        EXPECT_EQ(s.foregroundColour, expected.foreground);
        EXPECT_EQ(s.highlightColour, expected.highlight);
        EXPECT_EQ(s.backgroundColour, 0u);
        // The array's bytes after the name are zero, and the comparison covers all 32, so stray
        // characters behind the terminating zero in the record would fail as well.
        const char expectedFace[32] = "Small Fonts";
        EXPECT_EQ(std::memcmp(s.fontFace, expectedFace, sizeof expectedFace), 0);
        EXPECT_EQ(s.fontWeight, 400);
        EXPECT_EQ(s.characterSet, 1);
        EXPECT_EQ(s.formatFlags, 0x25u);
        EXPECT_NE(s.callback, nullptr);
    }
}

// Covers the three sources of each bar: x from the deviation, y unused, and the rotation.
TEST(Records, DeviationBarSprites) {
    host::Panel panel(MODULE_NAVIGATION_DISPLAY);
    panel.install();
    for (const std::size_t row : {cyanBar, magentaBar}) {
        SCOPED_TRACE(testing::Message() << "tree index " << row);
        const auto& s = reinterpret_cast<const gauge::SpriteElement&>(*panel.element(row).record);
        EXPECT_EQ(s.x.scale, -0.2559055118110236);
        // The same number as a fraction: a source value of 127 becomes -32.5 and one of 63.5
        // becomes -16.25. Exact equality holds because both spellings round to one double.
        EXPECT_EQ(s.x.scale, -32.5 / 127);
        EXPECT_NE(s.x.callback, nullptr);
        // With no variable, no callback and a scale of zero, y adds nothing to the bar's place.
        EXPECT_EQ(s.y.variable.token, 0);
        EXPECT_EQ(s.y.callback, nullptr);
        EXPECT_EQ(s.y.scale, 0.0);
        EXPECT_EQ(s.rotation.scale, -1.0);
        EXPECT_NE(s.rotation.callback, nullptr);
        EXPECT_EQ(s.textureScaleX, 1.0f);
        EXPECT_EQ(s.textureScaleY, 1.0f);
        EXPECT_EQ(s.textureCentreX, 128);
        EXPECT_EQ(s.textureCentreY, 128);
        // The second picture's number is the first's plus 3: 20736 goes with 20739, and 20992 with
        // 20995.
        EXPECT_EQ(panel.element(row).pictures.at(1)->id, s.header.resourceId + 3);
    }
    // Both bars share their x source's callback; their rotation callbacks differ.
    const auto& cyan = reinterpret_cast<const gauge::SpriteElement&>(*panel.element(cyanBar).record);
    const auto& magenta = reinterpret_cast<const gauge::SpriteElement&>(*panel.element(magentaBar).record);
    EXPECT_EQ(cyan.x.callback, magenta.x.callback);
    EXPECT_NE(cyan.rotation.callback, magenta.rotation.callback);
    const auto& pointer = reinterpret_cast<const gauge::NeedleElement&>(*panel.element(cyanPointer).record);
    // The magenta bar's rotation and the cyan pointer run the same function, so a change made for
    // one of them reaches the other.
    EXPECT_EQ(magenta.rotation.callback, pointer.callback);
}

TEST(Records, RegisteredVariablesBoundAtInstallAndRefreshedAfterTheUpdate) {
    host::Panel panel(MODULE_NAVIGATION_DISPLAY);
    panel.install();
    EXPECT_EQ(inspection::tokensPassedTo(panel, host::Operation::initializeVariable),
              (std::vector<int>{81, 86, 42, 43, 52, 20, 58}));
    const auto boundList = inspection::variablesPassedTo(panel, host::Operation::initializeVariable);
    // The addresses are kept, not only the tokens, so that the end of the test can tell these
    // records from others with the same token.
    const std::set<gauge::ModuleVariable*> bound(boundList.begin(), boundList.end());
    // Bound after the elements are installed and before the mouse areas.
    std::vector<host::Operation> order;
    // Runs of the same operation are folded into one entry, so the seven bindings count once. An
    // operation that came back later would appear a second time and fail the comparison.
    for (const auto& call : panel.calls())
        if (order.empty() || order.back() != call.operation) order.push_back(call.operation);
    EXPECT_EQ(order, (std::vector{host::Operation::installElements, host::Operation::initializeVariable,
                                  host::Operation::installMouseAreas, host::Operation::registerMouseAreas}));

    panel.initialize();
    // Drops the calls of install and initialize, so that the list below holds those of this one
    // update.
    panel.clearCalls();
    panel.update();
    // Inside the update the arc VOR 1 marks look the heading up themselves
    // and the cyan deviation bar the course code; after it come the seven
    // refreshes in their order, of the records bound at install.
    std::vector<gauge::ModuleVariable*> afterUpdate;
    // Lookups are collected from the updateElements call onwards; those made before it in the same
    // update are left out.
    bool updated = false;
    for (const auto& call : panel.calls()) {
        if (call.operation == host::Operation::updateElements) updated = true;
        if (updated && call.operation == host::Operation::lookupVariable)
            afterUpdate.push_back(reinterpret_cast<gauge::ModuleVariable*>(call.arguments[0]));
    }
    std::vector<int> tokens;
    for (const auto* variable : afterUpdate) tokens.push_back(variable->token);
    // The first three, 81, 81 and 42, come from inside the update; the other seven are the
    // refreshes, whose order is not that of the bindings.
    EXPECT_EQ(tokens, (std::vector<int>{81, 81, 42, 81, 86, 20, 58, 52, 43, 42}));
    // As a set the ten lookups shrink to seven addresses. A lookup through a second record for the
    // same token would add an eighth and fail here.
    EXPECT_EQ(std::set<gauge::ModuleVariable*>(afterUpdate.begin(), afterUpdate.end()), bound);
}

TEST(Records, MouseAreasOverTheKnobs) {
    host::Panel panel(MODULE_NAVIGATION_DISPLAY);
    panel.install();
    const gauge::MouseArea* areas = inspection::installedMouseAreas(panel);
    ASSERT_NE(areas, nullptr);
    struct Expected {
        int type, x, y, width, height, cursor;
        std::uint32_t events;
        bool callback;
    };
    // Only the three entries of type 2 have a size, a cursor, event flags and a callback. Their
    // corners are set on their own and not taken from the icons: one at 254, -63 equals the
    // position in row 47, while 197, -64 is one off that of row 41 in both directions.
    const Expected list[] = {
        {1, 0, 0, 0, 0, -1, 0, false},
        {2, 184, -99, 46, 30, 5, 0x20000000, true},
        {2, 254, -63, 15, 15, 5, 0x20000000, true},
        {2, 197, -64, 15, 15, 5, 0x20000000, true},
        {3, 0, 0, 0, 0, -1, 0, false},
        {0, 0, 0, 0, 0, -1, 0, false},
    };
    // The pointer brings no length with it, so the expected list sets how far it is read, the
    // closing entry of zeros included.
    for (std::size_t i = 0; i < std::size(list); ++i) {
        SCOPED_TRACE(testing::Message() << "mouse area " << i);
        const gauge::MouseArea& area = areas[i];
        EXPECT_EQ(area.type, list[i].type);
        EXPECT_EQ(area.boxX, list[i].x);
        EXPECT_EQ(area.boxY, list[i].y);
        EXPECT_EQ(area.boxWidth, list[i].width);
        EXPECT_EQ(area.boxHeight, list[i].height);
        EXPECT_EQ(area.cursorCode, list[i].cursor);
        EXPECT_EQ(area.helpIdentifier, 0u);
        EXPECT_EQ(area.eventFlags, list[i].events);
        EXPECT_EQ(area.eventIdentifier, 0u);
        EXPECT_EQ(area.callback != nullptr, list[i].callback);
        EXPECT_EQ(area.callbackData, 0u);
    }
    // The knobs lie under their areas, outside the 189 x 181 screen.
    for (const std::size_t knob : {leftKnob, rightKnob, modeKnob})
        EXPECT_LT(panel.element(knob).record->positionY, 0);
}

}  // namespace
