// Native stand-in for the sprintf of the C runtime a .gau runs on, msvcrt.
// The C library's own prints the same text but for one rule: a number that
// lies exactly halfway between two of the precision asked for, msvcrt
// rounds away from zero (2.5 reads 3, 0.25 reads 0.3, -2.5 reads -3) where
// the C library rounds to the even one. Every other conversion is handed
// to the C library as it stands.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text_format.h"

namespace {

constexpr int defaultPrecision = 6;

// Whether `value` lies exactly halfway between two numbers of `precision`
// decimals. A tie is k + 1/2 units of 10^-precision, and as 10^-precision
// is 2^-precision times a power of five, that is a number whose lowest set
// bit stands for 2^-(precision + 1). Read off the bits, with no call into
// the maths library, which the module does not otherwise need.
bool isDecimalTie(std::uint64_t bits, int precision) {
    const auto biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biasedExponent == 0x7FF || (biasedExponent == 0 && mantissa == 0)) return false;
    int lowestBit = -1074;  // of the mantissa's last place, subnormals included
    if (biasedExponent != 0) {
        mantissa |= std::uint64_t{1} << 52;
        lowestBit = biasedExponent - 1075;
    }
    for (; (mantissa & 1) == 0; mantissa >>= 1) ++lowestBit;
    return lowestBit == -(precision + 1);
}

// The next double away from zero, which rounds as msvcrt rounds the tie.
double awayFromZero(std::uint64_t bits) {
    ++bits;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// One conversion as the format spells it, from '%' to its letter.
struct Conversion {
    char format[32];
    bool starWidth = false;  // the width comes as an argument before the value
    int precision = -1;
    int longs = 0;  // 'l's before the letter: two make a 64-bit integer
    char letter = '\0';
};

// Reads the conversion that starts at `p`, its '%'; false for one that
// ends the format or is too long to be any the gauges write.
bool readConversion(const char*& p, Conversion& conversion) {
    const char* const start = p++;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    if (*p == '*') {
        conversion.starWidth = true;
        ++p;
    }
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
        ++p;
        conversion.precision = 0;
        // Held at 10000, where no double has a decimal left to round.
        while (*p >= '0' && *p <= '9')
            conversion.precision = std::min(conversion.precision * 10 + (*p++ - '0'), 10000);
    }
    for (; *p == 'h' || *p == 'l' || *p == 'L'; ++p)
        if (*p == 'l') ++conversion.longs;
    conversion.letter = *p;
    const auto length = static_cast<std::size_t>(p - start + 1);
    if (*p == '\0' || length >= sizeof conversion.format) return false;
    // msvcrt's long double is a double: its 'L' is left out for the C
    // library, whose long double is wider.
    std::size_t kept = 0;
    for (const char* c = start; c <= p; ++c)
        if (*c != 'L') conversion.format[kept++] = *c;
    conversion.format[kept] = '\0';
    ++p;
    return true;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename Value>
int printOne(char* out, const Conversion& conversion, int width, Value value) {
    return conversion.starWidth ? std::sprintf(out, conversion.format, width, value)
                                : std::sprintf(out, conversion.format, value);
}
#pragma GCC diagnostic pop

int printConversion(char* out, const Conversion& conversion, va_list& arguments) {
    const int width = conversion.starWidth ? va_arg(arguments, int) : 0;
    switch (conversion.letter) {
        case 'f':
        case 'F': {
            double value = va_arg(arguments, double);
            const int precision = conversion.precision < 0 ? defaultPrecision : conversion.precision;
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            if (isDecimalTie(bits, precision)) value = awayFromZero(bits);
            return printOne(out, conversion, width, value);
        }
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            return printOne(out, conversion, width, va_arg(arguments, double));
        case 's':
        case 'p':
            return printOne(out, conversion, width, va_arg(arguments, const void*));
        case 'n':  // stores nothing
            (void)va_arg(arguments, int*);
            return 0;
        default:  // the integer conversions and c
            if (conversion.longs >= 2) return printOne(out, conversion, width, va_arg(arguments, long long));
            return printOne(out, conversion, width, va_arg(arguments, int));
    }
}

}  // namespace

extern "C" int nativeRuntimeSprintf(char* buffer, const char* format, ...) noexcept {
    va_list arguments;
    va_start(arguments, format);
    char* out = buffer;
    for (const char* p = format; *p != '\0';) {
        if (*p != '%') {
            *out++ = *p++;
        } else if (p[1] == '%') {
            *out++ = '%';
            p += 2;
        } else {
            const char* const start = p;
            Conversion conversion;
            if (!readConversion(p, conversion)) {  // printed as it stands
                const std::size_t rest = std::strlen(start);
                std::memcpy(out, start, rest);
                out += rest;
                break;
            }
            const int written = printConversion(out, conversion, arguments);
            out += written > 0 ? written : 0;
        }
    }
    va_end(arguments);
    *out = '\0';
    return static_cast<int>(out - buffer);
}
