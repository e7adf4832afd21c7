// Values as the bench's page types them, and the scenario line that gives
// them back to --scenario.
#include "bench_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "bench_controls.h"
#include "scenario.h"

namespace {

using gaugeview::BenchValue;
using gaugeview::parseBenchValue;
using gaugeview::targetOf;

// Feeds typed text, number formatting and scenario lines through the bench's value code and checks
// that nothing is lost or wrongly accepted. The table of TypedCase rows drives one parameterised
// test, in which targetOf turns a token number into the target that parseBenchValue reads the text
// for. The ScenarioLine tests go round a full circle: values are set in a VariableStore,
// scenarioLine writes them as text, and parseScenario reads that text back. One of them then plays
// the result through a Timeline into a second, empty store, so a value found there can only have
// come through the line.
struct TypedCase {
    std::int32_t token;
    const char* typed;
    double number;  // NaN: the value is not a number
    // When false, the row expects std::invalid_argument and its number is never looked at; such
    // rows carry 0.
    bool accepted;
};

class TypedNumbers : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedNumbers, TakeEveryDoubleAndNothingElse) {
    const TypedCase& c = GetParam();
    if (!c.accepted) {
        EXPECT_THROW(parseBenchValue(targetOf(c.token), c.typed), std::invalid_argument) << c.typed;
        return;
    }
    const BenchValue value = parseBenchValue(targetOf(c.token), c.typed);
    // NaN compares unequal to itself, so an equality check could never pass for the "nan" row.
    if (std::isnan(c.number))
        EXPECT_TRUE(std::isnan(value.value.number)) << c.typed;
    else
        EXPECT_EQ(value.value.number, c.number) << c.typed;
}

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Token 81 takes doubles and token 42 whole numbers only, so "1.5" and "nan" fail for 42.
// 2147483648 is one more than a 32-bit signed integer holds. 1e999 is too large for a double and
// 1e-400 too small, while 4.9e-324 still reads as the smallest subnormal and has to pass.
INSTANTIATE_TEST_SUITE_P(
    Forms, TypedNumbers,
    testing::Values(TypedCase{81, "355", 355, true}, TypedCase{81, "-0.25", -0.25, true},
                    TypedCase{81, "+7", 7, true}, TypedCase{81, "1e3", 1000, true},
                    TypedCase{81, "nan", notANumber, true}, TypedCase{81, "inf", infinity, true},
                    TypedCase{81, "-inf", -infinity, true}, TypedCase{81, "4.9e-324", 4.9e-324, true},
                    TypedCase{81, "", 0, false}, TypedCase{81, "12abc", 0, false},
                    TypedCase{81, " 12", 0, false}, TypedCase{81, "1e999", 0, false},
                    TypedCase{81, "1e-400", 0, false}, TypedCase{81, "0x10", 0, false},
                    TypedCase{42, "128", 128, true}, TypedCase{42, "2147483648", 0, false},
                    TypedCase{42, "1.5", 0, false}, TypedCase{42, "nan", 0, false}));

TEST(BenchValues, TextsKeepTheirLimitAndOnlyTextTokensGoWithoutText) {
    EXPECT_EQ(parseBenchValue(targetOf(47), "KLO").value.text, "KLO");
    // Empty text is a value in its own right; no text at all is a separate state, made by
    // noTextValue.
    EXPECT_EQ(parseBenchValue(targetOf(47), "").value.text, "");
    EXPECT_THROW(parseBenchValue(targetOf(47), std::string(17, 'A')), std::invalid_argument);
    EXPECT_TRUE(gaugeview::noTextValue(targetOf(47)).noText);
    EXPECT_THROW(gaugeview::noTextValue(targetOf(81)), std::invalid_argument);

    host::VariableStore store;
    gaugeview::applyBenchValue(gaugeview::noTextValue(targetOf(47)), store);
    EXPECT_EQ(store.asText(47), nullptr);
    gauge::ModuleVariable variable{47, 0, 0, 1.0, 0.0};
    store.write(variable);
    const char* written = reinterpret_cast<const char*>(1);
    // The value field is read as raw bytes, just as many as a pointer has, because the address is
    // stored inside a field of another type.
    std::memcpy(&written, &variable.value, sizeof written);
    EXPECT_EQ(written, nullptr);  // the gauge finds a null address
}

TEST(BenchValues, FormatsTheShortestTextThatReadsBack) {
    // 0.1 and a third have no exact binary form, and 5e-324 is the smallest subnormal, so a
    // formatter that drops digits fails the exact comparison.
    for (const double value : {0.0, 355.0, 0.1, -1.0 / 3.0, 1e300, 5e-324}) {
        const std::string text = gaugeview::formatNumber(value);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
    // Reading back alone would also pass for "355.000"; this pins the short form.
    EXPECT_EQ(gaugeview::formatNumber(355.0), "355");
    EXPECT_EQ(gaugeview::formatNumber(notANumber), "nan");
    EXPECT_EQ(gaugeview::formatNumber(-infinity), "-inf");
}

TEST(ScenarioLine, PlaysBackTheSameValues) {
    host::VariableStore store;
    store.setDouble(81, 355.125);
    store.setDouble(40, -1.0 / 3.0);
    store.setDouble(45, 5e-324);  // a subnormal, which the scenario reader takes too
    store.setInteger(42, 128);
    // The space and the # are inside the text on purpose: unquoted, they would end the value or
    // start a comment.
    store.setText(47, "A B#C");
    store.setText(56, "");
    const std::vector<gaugeview::LineToken> tokens = {{"heading", 81, gaugeview::ValueKind::number},
                                                      {"course_deviation", 40, gaugeview::ValueKind::number},
                                                      {"course", 45, gaugeview::ValueKind::number},
                                                      {"course_code", 42, gaugeview::ValueKind::integer},
                                                      {"vor1_ident", 47, gaugeview::ValueKind::text},
                                                      {"vor2_ident", 56, gaugeview::ValueKind::text}};
    const std::string line = gaugeview::scenarioLine(tokens, store);
    // The search starts at the closing quote after C, so the # within the text does not count. If
    // that quote were missing, npos + 1 wraps to 0 and the whole line is searched.
    EXPECT_EQ(line.find('#', line.find("C\"") + 1), std::string::npos) << line;  // nothing left out

    const gaugeview::Scenario scenario = gaugeview::parseScenario(line + "\n", "line");
    gaugeview::Timeline timeline(scenario, "Any", "Any");
    host::VariableStore played;
    timeline.apply(0, played);
    EXPECT_EQ(played.asDouble(81), 355.125);
    EXPECT_EQ(played.asDouble(40), -1.0 / 3.0);
    EXPECT_EQ(played.asDouble(45), 5e-324);
    EXPECT_EQ(played.asInteger(42), 128);
    EXPECT_STREQ(played.asText(47), "A B#C");
    EXPECT_STREQ(played.asText(56), "");
}

TEST(ScenarioLine, NamesWhatAScenarioCannotGive) {
    host::VariableStore store;
    store.setDouble(81, 90);
    // Each of the three texts fails for its own reason: no text, a quote inside it, a line break
    // inside it.
    store.setNullText(47);
    store.setText(56, "a\"b");
    store.setText(19, "x\ny");
    const std::vector<gaugeview::LineToken> tokens = {{"heading", 81, gaugeview::ValueKind::number},
                                                      {"vor1_ident", 47, gaugeview::ValueKind::text},
                                                      {"vor2_ident", 56, gaugeview::ValueKind::text},
                                                      {"adf_ident", 19, gaugeview::ValueKind::text}};
    const std::string line = gaugeview::scenarioLine(tokens, store);
    // A raw line break would end the comment early and turn the rest into a scenario line of its
    // own.
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    const auto comment = line.find("  # a scenario cannot give:");
    ASSERT_NE(comment, std::string::npos) << line;
    // Searching from the comment's start proves that the name is in the comment and not among the
    // settings.
    EXPECT_NE(line.find("vor1_ident (no text)", comment), std::string::npos) << line;
    EXPECT_NE(line.find("vor2_ident=a\"b", comment), std::string::npos) << line;
    // The line break, byte 10, appears as the four characters \x0A, followed by the y of the text.
    EXPECT_NE(line.find("adf_ident=x\\x0Ay", comment), std::string::npos) << line;
    // What is left plays: just the heading.
    const gaugeview::Scenario scenario = gaugeview::parseScenario(line + "\n", "line");
    ASSERT_EQ(scenario.settings.size(), 1u);
    EXPECT_EQ(scenario.settings[0].value.number, 90.0);
}

}  // namespace
