// Naming the field of a JSON text whose number no double holds.
#include "json_number_range.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonNumberRange, NamesTheFieldWhoseNumberNoDoubleHolds) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {R"({"value":1e999})", "value"},
        {R"({"token":65,"value":-1e999})", "value"},
        {R"({"a":{"b":[1,2,{"c":1e400}]}})", "a.b[2].c"},
        {R"({"list":[[1],[2,3e999]]})", "list[1][1]"},
        {"[1, 2, 1e999]", "[2]"},
        {R"({"value":1.7e308,"other":"1e999"})", ""},  // in range, and a text
        {R"({"value":})", ""},                         // no JSON before any number
        {R"({"value":1e-999})", ""},                   // rounds to zero: no overflow
    };
    for (const auto& c : cases) EXPECT_EQ(gaugeview::fieldBeyondDoubleRange(c.text), c.field) << c.text;
}

}  // namespace
