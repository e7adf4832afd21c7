// The simulator's values as the host writes them into a module's records.
#include "variable_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

}  // namespace
