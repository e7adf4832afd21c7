// Token names and values as gaugeview's users give them.
#include "token_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "scenario.h"

namespace {

using gaugeview::parseSetting;
using gaugeview::ValueKind;

TEST(TokenNames, EveryNameIsUniqueAndCarriesItsTokensKind) {
    std::set<std::string> seen;
    for (const auto& name : gaugeview::tokenNames()) {
        // insert returns false in second for a name already seen, so a duplicate fails here and is
        // printed.
        EXPECT_TRUE(seen.insert(name.name).second) << name.name;
        EXPECT_EQ(name.kind, gaugeview::kindOfToken(name.token)) << name.name;
        EXPECT_NE(gaugeview::tokenTable().find(name.name), std::string::npos) << name.name;
    }
    for (const char* needed : {"vertical_speed", "heading", "gear_position", "spoilers", "altitude",
                               "ground_elevation", "door_value", "oxygen_value"})
        EXPECT_NE(gaugeview::findTokenName(needed), nullptr) << needed;
}

// number is compared for the numeric kinds and textValue for text; the other field is a filler, 0
// or "".
struct SettingCase {
    const char* text;
    std::int32_t token;
    ValueKind kind;
    double number;
    const char* textValue;
};

// Instantiated below as Forms/Settings, so the plain TESTs named Settings form a suite of their
// own and the two fixture classes do not clash.
class Settings : public testing::TestWithParam<SettingCase> {};

TEST_P(Settings, ResolveByNameOrNumber) {
    const auto value = parseSetting(GetParam().text);
    EXPECT_EQ(value.target.token, GetParam().token);
    EXPECT_EQ(value.target.kind, GetParam().kind);
    if (GetParam().kind == ValueKind::text)
        EXPECT_EQ(value.text, GetParam().textValue);
    else
        EXPECT_EQ(value.number, GetParam().number);
}

// The edges: 4.9e-324 is the smallest positive double and -2.2250738585072009e-308 lies just
// inside the subnormal range, so tiny values must survive parsing. 0x80 is read as hexadecimal
// 128, a text may be empty, and token 999 is taken as a number.
INSTANTIATE_TEST_SUITE_P(Forms, Settings,
                         testing::Values(SettingCase{"vertical_speed=2601", 65, ValueKind::number, 2601, ""},
                                         SettingCase{"65=-12.5", 65, ValueKind::number, -12.5, ""},
                                         SettingCase{"heading=359.5", 81, ValueKind::number, 359.5, ""},
                                         SettingCase{"heading=4.9e-324", 81, ValueKind::number, 4.9e-324, ""},
                                         SettingCase{"65=-2.2250738585072009e-308", 65, ValueKind::number,
                                                     -2.2250738585072009e-308, ""},
                                         SettingCase{"course_code=0x80", 42, ValueKind::integer, 128, ""},
                                         SettingCase{"43=-1", 43, ValueKind::integer, -1, ""},
                                         SettingCase{"vor1_ident=KLO", 47, ValueKind::text, 0, "KLO"},
                                         SettingCase{"19=", 19, ValueKind::text, 0, ""},
                                         SettingCase{"999=1", 999, ValueKind::number, 1, ""}));

// 1e999 overflows a double and 1e-400 would round to 0, unlike the subnormals accepted above.
// 4294967296 is 2^32, one more than 32 bits can hold, and an integer token takes no fraction, NaN
// or infinity.
TEST(Settings, RejectWhatIsNoSetting) {
    for (const char* bad :
         {"vertical_speed", "=3", "vertical_speed=", "vertical_speed=1,5", "vertical_speed=infinity",
          "vertical_speed=nan(1)", "vertical_speed=1e999", "vertical_speed=1e-400", "course_code=nan",
          "course_code=inf", "0=1", "-3=1", "speed=1", "course_code=128.5", "course_code=4294967296",
          "adf_ident=12345678901234567"})
        EXPECT_THROW(parseSetting(bad), std::invalid_argument) << bad;
}

// NaN and the infinities, so that a gauge author can see what a gauge does with them.
TEST(Settings, TakeNanAndInfinitiesInAnyCase) {
    // NaN is unequal to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(parseSetting("vertical_speed=nan").number));
    EXPECT_TRUE(std::isnan(parseSetting("65=NaN").number));
    EXPECT_EQ(parseSetting("heading=inf").number, INFINITY);
    EXPECT_EQ(parseSetting("heading=+Inf").number, INFINITY);
    EXPECT_EQ(parseSetting("81=-INF").number, -INFINITY);
    // A converted name keeps them as they are.
    EXPECT_EQ(parseSetting("vertical_speed_fpm=-inf").number, -INFINITY);
    EXPECT_TRUE(std::isnan(parseSetting("vertical_speed_fpm=nan").number));
}

// A whole number of feet per minute reads back as exactly that number when
// the vertical speed scale converts and truncates the token's value.
TEST(Settings, FeetPerMinuteReadBackExactly) {
    // Feet per minute for one unit of the token's value: 2601 * 0.76895 is about 2000.03, which
    // truncates to 2000.
    constexpr double factor = 0.7689468503937007;
    for (const int fpm :
         {0, 5, -5, 9, 10, -10, 165, 166, -166, 2000, 3099, 3100, 5999, 6000, 6001, -7000, 12000}) {
        const auto value = parseSetting("vertical_speed_fpm=" + std::to_string(fpm));
        // trunc cuts toward zero, so a product that rounding left at 1999.9999999999998 would read
        // 1999. The parsed value must give a product on the whole number or slightly beyond it,
        // away from zero for negative rates too.
        EXPECT_EQ(std::trunc(value.number * factor), fpm) << fpm;
        // Bounds any such allowance: at 2000 the value may differ from the plain quotient by at
        // most 0.002.
        EXPECT_NEAR(value.number, fpm / factor, 1e-6 * std::max(1, std::abs(fpm))) << fpm;
    }
    // 2000 / factor is about 2600.96, which is 0.04 from 2601.
    EXPECT_NEAR(parseSetting("vertical_speed_fpm=2000").number, 2601, 0.1);
}

}  // namespace
