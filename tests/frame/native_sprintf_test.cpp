// The native build's stand-in for msvcrt's sprintf: every conversion as the
// C library's snprintf prints it, but for exact halves of the precision,
// which it rounds away from zero, and for what msvcrt spells otherwise.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <limits>
#include <string>

#include "frame/text_format.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
std::string standIn(const char* format, auto... arguments) {
    char text[512];
    const int length = runtimeSprintf(text, format, arguments...);
    EXPECT_EQ(length, static_cast<int>(std::string(text).size())) << format;
    return text;
}

std::string cLibrary(const char* format, auto... arguments) {
    char text[512];
    std::snprintf(text, sizeof text, format, arguments...);
    return text;
}
#pragma GCC diagnostic pop

TEST(NativeSprintf, ConversionsThatAreNoTieAsSnprintf) {
    const char* const doubles[] = {"%f",   "%F", "%.3f", "%e",     "%.2E",  "%g",   "%G",
                                   "%.3g", "%a", "%A",   "%10.2e", "%-9g|", "%+.1e"};
    for (const char* format : doubles)
        for (const double value :
             {1234.5678, -0.000123, 0.0, -0.0, 1e300, std::numeric_limits<double>::denorm_min(),
              std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
            EXPECT_EQ(standIn(format, value), cLibrary(format, value)) << format << " " << value;
    const char* const integers[] = {"%d", "%5i", "%-4u|", "%x", "%08X", "%o", "%hd", "%ld", "%lu"};
    for (const char* format : integers)
        for (const int value : {0, 65, -42, INT_MIN, INT_MAX})
            EXPECT_EQ(standIn(format, value), cLibrary(format, value)) << format << " " << value;
    EXPECT_EQ(standIn("%c|%3c|%-2c|", 'A', 'B', 'C'), "A|  B|C |");
    for (const long long value : {0LL, -9000000000LL, LLONG_MAX})
        EXPECT_EQ(standIn("%lld|%5lli", value, value), cLibrary("%lld|%5lli", value, value)) << value;
    const char* texts[] = {"", "abc", "VOR1 KLM"};
    for (const char* text : texts)
        EXPECT_EQ(standIn("[%s|%6s|%-6s|%.2s]", text, text, text, text),
                  cLibrary("[%s|%6s|%-6s|%.2s]", text, text, text, text));
    int target = 0;
    EXPECT_EQ(standIn("%p", static_cast<void*>(&target)), cLibrary("%p", static_cast<void*>(&target)));
    EXPECT_EQ(standIn("%d%% at %3.0f%%", 5, 12.0), "5% at  12%");
}

// A width given as an argument comes before the value; the value's tie
// still rounds away from zero.
TEST(NativeSprintf, WidthsFromTheArguments) {
    EXPECT_EQ(standIn("%*d|%-*d|", 5, 42, 4, 7), cLibrary("%*d|%-*d|", 5, 42, 4, 7));
    EXPECT_EQ(standIn("%*.1f|%*s", 6, 2.25, 4, "ab"), "   2.3|  ab");
    EXPECT_EQ(standIn("%*e", 14, 1.5), cLibrary("%*e", 14, 1.5));
}

TEST(NativeSprintf, ExactHalvesRoundAwayFromZero) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"%.0f", 2.5, "3"},
        {"%.0f", -2.5, "-3"},
        {"%.0f", 0.5, "1"},
        {"%.1f", 0.25, "0.3"},
        {"%.2f", 1.125, "1.13"},
        {"%3.0f", 3.5, "  4"},
        {"%F", 0.0078125, "0.007813"},
        {"%.1f", 0.35, "0.3"},  // no exact half: 0.35 lies below it
        {"%.0f", 1.5, "2"},
        {"%.0f", 3.0, "3"},
    };
    for (const Case& c : cases) EXPECT_EQ(standIn(c.format, c.value), c.text) << c.format << " " << c.value;
}

// msvcrt's long double is its double: an 'L' reads a double.
TEST(NativeSprintf, LongDoubleIsADouble) {
    EXPECT_EQ(standIn("%Lf|%.1Lf|%Le", 1.75, 0.25, 1234.5), cLibrary("%f|%.1f|%e", 1.75, 0.3, 1234.5));
}

// What prints no conversion: %n stores nothing and prints nothing; a
// conversion that the format ends in the middle of, or one too long to be
// any the gauges write, is printed as it stands, and the rest with it.
TEST(NativeSprintf, WhatIsNoConversion) {
    int untouched = 77;
    EXPECT_EQ(standIn("ab%ncd", &untouched), "abcd");
    EXPECT_EQ(untouched, 77);
    EXPECT_EQ(standIn("50%"), "50%");
    EXPECT_EQ(standIn("%d left %5.", 3), "3 left %5.");
    EXPECT_EQ(standIn("%hl"), "%hl");
    const char* tooLong = "%000000000000000000000000000000005d and on";
    EXPECT_EQ(standIn(tooLong, 1), tooLong);
}

}  // namespace
