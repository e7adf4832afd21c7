// The simulator's values as the host writes them into a module's records.
#include "host/panel/variable_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "memory_in_use.h"
#include "panel_inspection.h"

namespace {

const char* textIn(const gauge::ModuleVariable& variable) {
    const auto bytes = inspection::valueBytes(variable);
    const char* text;
    std::memcpy(&text, bytes.data(), sizeof text);
    return text;
}

TEST(VariableStore, ANullTextArrivesAsAZeroValueFieldAndATextReplacesIt) {
    host::VariableStore store;
    gauge::ModuleVariable ident{47, 0, 0, 0.0, 0.0};

    store.setText(47, "ABC");
    store.write(ident);
    EXPECT_STREQ(textIn(ident), "ABC");

    store.setNullText(47);
    EXPECT_EQ(store.asText(47), nullptr);
    store.write(ident);
    EXPECT_EQ(inspection::valueBytes(ident), std::vector<unsigned char>(8, 0));
    // The previous text's address moved to the previous value.
    const char* previous;
    std::memcpy(&previous, reinterpret_cast<const unsigned char*>(&ident) + 20, sizeof previous);
    EXPECT_STREQ(previous, "ABC");

    store.setText(47, "DEF");
    store.write(ident);
    EXPECT_STREQ(textIn(ident), "DEF");
}

const char* previousTextIn(const gauge::ModuleVariable& variable) {
    const char* text;
    std::memcpy(&text, reinterpret_cast<const unsigned char*>(&variable) + 20, sizeof text);
    return text;
}

// Every address a record's value or previous-value field holds still reads
// as the text written there, however many texts its token took since (the
// sanitizer build stops at a text read after it was freed).
TEST(VariableStore, ATextLivesWhileARecordStillHoldsIt) {
    struct Step {
        const char* set;   // a text for token 47, or null for no text
        bool writeFirst;   // refresh the first record afterwards
        bool writeSecond;  // and the second
    };
    const std::vector<Step> steps = {
        {"A", true, true},      {"B", true, false}, {"C", false, false}, {"D", false, false},
        {nullptr, true, false}, {"E", true, false}, {"F", false, true},  {"G", true, true},
        {"H", false, false},    {"I", true, false},
    };
    host::VariableStore store;
    gauge::ModuleVariable records[2] = {{47, 0, 0, 0.0, 0.0}, {47, 0, 0, 0.0, 0.0}};
    std::string expected[2][2];  // per record: value, previous ("" for none)
    bool expectedNull[2][2] = {{true, true}, {true, true}};
    for (const Step& step : steps) {
        if (step.set != nullptr)
            store.setText(47, step.set);
        else
            store.setNullText(47);
        for (int r = 0; r < 2; ++r) {
            if (!(r == 0 ? step.writeFirst : step.writeSecond)) continue;
            store.write(records[r]);
            expected[r][1] = expected[r][0];
            expectedNull[r][1] = expectedNull[r][0];
            expected[r][0] = step.set != nullptr ? step.set : "";
            expectedNull[r][0] = step.set == nullptr;
        }
        // Texts the token took since are freed, or not: the records still read.
        for (int filler = 0; filler < 3; ++filler) store.setText(47, std::string(64, 'x'));
        for (int r = 0; r < 2; ++r) {
            SCOPED_TRACE("record " + std::to_string(r) + " after setting " +
                         (step.set != nullptr ? step.set : "no text"));
            if (expectedNull[r][0])
                EXPECT_EQ(textIn(records[r]), nullptr);
            else
                EXPECT_STREQ(textIn(records[r]), expected[r][0].c_str());
            if (expectedNull[r][1])
                EXPECT_EQ(previousTextIn(records[r]), nullptr);
            else
                EXPECT_STREQ(previousTextIn(records[r]), expected[r][1].c_str());
        }
    }
}

TEST(VariableStore, TextsSetAgainAndAgainKeepTheMemoryFlat) {
    host::VariableStore store;
    gauge::ModuleVariable ident{47, 0, 0, 0.0, 0.0};
    constexpr int sets = 10000;
    constexpr std::size_t textSize = 1024;  // 10 MB in all, were every text kept
    const auto setAndWrite = [&](int i) {
        store.setText(47, std::string(textSize - 8, static_cast<char>('a' + i % 26)) + std::to_string(i));
        store.write(ident);
    };
    for (int i = 0; i < 100; ++i) setAndWrite(i);  // the allocator's first blocks
    const long long before = support::memoryInUse();
    for (int i = 0; i < sets; ++i) setAndWrite(i);
    const long long grown = support::memoryInUse() - before;
    EXPECT_LT(grown, 512 << 10) << "after " << sets << " texts of " << textSize << " bytes";
    EXPECT_STREQ(textIn(ident) + textSize - 8, std::to_string(sets - 1).c_str());
}

}  // namespace
