// The native build's stand-in for USER32's wsprintfA, conversion by
// conversion against the C library's snprintf where the two formats agree,
// and on its own where wsprintfA has rules of its own.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "frame/text_format.h"

namespace {

// The arguments are taken by value, so a string literal arrives as the pointer that a variadic
// call passes on. The buffer is larger than the 1024 characters wsprintfA may write, so its limit
// shows in the result.
std::string standIn(const char* format, auto... arguments) {
    char text[1100];
    const int length = wsprintfA(text, format, arguments...);
    // The string built from the buffer stops at the first zero, so the returned length must leave
    // the terminator out: 42 through "%d" returns 2.
    EXPECT_EQ(length, static_cast<int>(std::string(text).size())) << format;
    return text;
}

std::string cLibrary(const char* format, auto... arguments) {
    char text[1100];
    std::snprintf(text, sizeof text, format, arguments...);
    return text;
}

struct SignedCase {
    // One 32-bit value serves every format in the table, so "%ld" relies on a long of 32 bits.
    const char* format;
    std::int32_t value;
};

TEST(NativeWsprintf, SignedConversionsFlagsAndWidthsAsSnprintf) {
    // Width counts the sign, and zeros go after it: "%05d" of -42 gives "-0042". A minus flag
    // overrides the zero flag, so "%-05d|" of 42 gives "42   |".
    const SignedCase cases[] = {
        {"%d", 0},      {"%d", 42},    {"%d", -42},        {"%d", INT_MIN},  {"%d", INT_MAX},
        {"%i", -7},     {"%5d", 42},   {"%5d", -42},       {"%-5d|", 42},    {"%-5d|", -42},
        {"%05d", 42},   {"%05d", -42}, {"%-05d|", 42},     {"%2d", 123},     {"%2d", 7},
        {"%02d", 7},    {"%02d", -7},  {"%012d", INT_MIN}, {"%ld", INT_MIN}, {"%hd", 1234},
        {"%hd", -1234}, {"%c", 'A'},   {"%3c", 'B'},       {"%-3c|", 'C'},   {"<%d>", 5},
        {"%d%%", 99},   {"%10d", 0},   {"%-1d", 123456},   {"%00d", 3},
    };
    for (const SignedCase& c : cases)
        EXPECT_EQ(standIn(c.format, c.value), cLibrary(c.format, c.value)) << c.format << " of " << c.value;
}

struct UnsignedCase {
    const char* format;
    std::uint32_t value;
};

TEST(NativeWsprintf, UnsignedAndHexadecimalConversionsAsSnprintf) {
    // Width is a minimum and never cuts: "%1x" of 0x123 still gives "123". The values given to
    // "%hx" and "%hu" fit in 16 bits.
    const UnsignedCase cases[] = {
        {"%u", 0},        {"%u", 4294967295u}, {"%u", 2147483648u},    {"%x", 0},
        {"%x", 255},      {"%x", 0xDEADBEEF},  {"%X", 0xABCDEF},       {"%X", 0xFFFFFFFF},
        {"%08x", 0xBEEF}, {"%-6X|", 0x1F},     {"%lu", 123456789},     {"%lx", 0x10},
        {"%hx", 0x7FFF},  {"%hu", 65535},      {"%4u", 12345},         {"%-4x|", 0xA},
        {"%06X", 0xC0},   {"%1x", 0x123},      {"0x%08X", 0x40000000},
    };
    for (const UnsignedCase& c : cases)
        EXPECT_EQ(standIn(c.format, c.value), cLibrary(c.format, c.value)) << c.format << " of " << c.value;
}

struct TextCase {
    const char* format;
    const char* value;
};

TEST(NativeWsprintf, TextsWithWidthAndPrecisionAsSnprintf) {
    // Precision cuts the text before width pads it: "%6.2s" of "abcdef" gives four blanks and
    // "ab". A point without digits means precision zero, so "%.s" gives nothing.
    const TextCase cases[] = {
        {"%s", "abc"},      {"%s", ""},      {"%5s", "ab"},      {"%-5s|", "ab"},     {"%2s", "abcdef"},
        {"%.2s", "abcdef"}, {"%.0s", "abc"}, {"%.10s", "short"}, {"%6.2s", "abcdef"}, {"%-6.3s|", "abcdef"},
        {"%4s", "KLO"},     {"[%s]", "a b"}, {"%.s", "abc"},     {"%s%%", "\xB0"},    {"%-1s|", "abc"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(standIn(c.format, c.value), cLibrary(c.format, c.value))
            << c.format << " of \"" << c.value << "\"";
    EXPECT_EQ(standIn("%s-%02d", "KLO", 7), cLibrary("%s-%02d", "KLO", 7));
    EXPECT_EQ(standIn("%c%c%d", 'N', 'M', -3), cLibrary("%c%c%d", 'N', 'M', -3));
    // No argument follows the format here, so "%%" must print without reading one.
    EXPECT_EQ(standIn("100%%"), "100%");
    EXPECT_EQ(standIn("no conversion"), "no conversion");
}

// What wsprintfA does where C's formats leave it undefined or differ.
TEST(NativeWsprintf, ItsOwnRules) {
    // The variable gives the null the type const char*; a bare nullptr would be deduced as
    // std::nullptr_t.
    const char* const noText = nullptr;
    EXPECT_EQ(standIn("%s", noText), "(null)");
    // The replacement is padded like any text: six characters in a width of 8 leave two blanks.
    EXPECT_EQ(standIn("[%8s]", noText), "[  (null)]");
    // A zero flag pads a text with blanks, not zeros.
    EXPECT_EQ(standIn("%05s", "ab"), "   ab");
    // An unknown conversion prints its letter; a lone % at the end nothing.
    EXPECT_EQ(standIn("%y%d", 4), "y4");
    EXPECT_EQ(standIn("50%"), "50");
    EXPECT_EQ(standIn("%.%"), "%");
    // At most 1024 characters with the terminating zero.
    const std::string longText(2000, 'W');
    EXPECT_EQ(standIn("%s", longText.c_str()), std::string(1023, 'W'));
    // The width alone passes the limit: 1499 blanks would precede the digit, so the cut falls
    // inside the padding and the 1 is lost.
    EXPECT_EQ(standIn("%1500d", 1), std::string(1023, ' '));
    // The limit holds for the whole output, not for each conversion: "ab1" uses three of the 1023
    // characters, leaving 1020 blanks.
    EXPECT_EQ(standIn("ab%-1500d", 1), "ab1" + std::string(1020, ' '));
}

}  // namespace
