// Native stand-in for USER32's wsprintfA: the conversions c, d, i, u, x, X,
// s and %% with the flags '-' and '0', a width, a precision for s, and the
// size prefixes h and l. Like the original it has no floating point and
// writes at most 1024 characters including the terminating zero.
#include <cstdarg>
#include <cstdint>

#include "text_format.h"

namespace {

// Formats text into the caller's buffer from a printf-like format. wsprintfA walks the format
// once, copies plain characters and, for each '%', fills a fresh Conversion and takes the argument
// the letter calls for. Numbers go through putNumber, which makes the digits, and then, like
// characters and strings, through putPadded for width and sign. All text ends up in Output::put,
// the one place where the length limit is kept.
constexpr int outputLimit = 1024;

// Characters after the 1023rd are dropped silently, which keeps the last place for the terminating
// zero.
struct Output {
    char* buffer;
    int length = 0;
    void put(char c) {
        if (length < outputLimit - 1) buffer[length++] = c;
    }
};

struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    int width = 0;
    // -1 means that no precision was given and a string is taken whole; 0 is a real precision and
    // gives an empty string.
    int precision = -1;
};

// The sign counts toward the width and goes before zeros but after spaces: -42 in width 5 gives
// "-0042" or "  -42". '-' overrides '0', and text longer than the width is not cut.
void putPadded(Output& out, const Conversion& conversion, const char* digits, int length, bool negative) {
    const int total = length + (negative ? 1 : 0);
    const int padding = conversion.width > total ? conversion.width - total : 0;
    if (!conversion.leftAlign && !conversion.zeroPad)
        for (int i = 0; i < padding; ++i) out.put(' ');
    if (negative) out.put('-');
    if (!conversion.leftAlign && conversion.zeroPad)
        for (int i = 0; i < padding; ++i) out.put('0');
    for (int i = 0; i < length; ++i) out.put(digits[i]);
    if (conversion.leftAlign)
        for (int i = 0; i < padding; ++i) out.put(' ');
}

void putNumber(Output& out, const Conversion& conversion, std::uint32_t magnitude, bool negative,
               unsigned base, bool upper) {
    // Digits come out lowest first. Sixteen places are enough: a 32-bit number has at most 10
    // decimal digits.
    char reversed[16];
    int length = 0;
    // The test comes last so that zero still gives one digit.
    do {
        const unsigned digit = magnitude % base;
        reversed[length++] = static_cast<char>(digit < 10 ? '0' + digit : (upper ? 'A' : 'a') + digit - 10);
        magnitude /= base;
    } while (magnitude != 0);
    char digits[16];
    for (int i = 0; i < length; ++i) digits[i] = reversed[length - 1 - i];
    putPadded(out, conversion, digits, length, negative);
}

}  // namespace

extern "C" int wsprintfA(char* buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Output out{buffer};
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out.put(*p);
            continue;
        }
        ++p;
        Conversion conversion;
        // In "%05d" the zero is taken here as a flag, which leaves the 5 for the width.
        for (;; ++p) {
            if (*p == '-')
                conversion.leftAlign = true;
            else if (*p == '0')
                conversion.zeroPad = true;
            else
                break;
        }
        while (*p >= '0' && *p <= '9') conversion.width = conversion.width * 10 + (*p++ - '0');
        if (*p == '.') {
            // A point without digits means precision 0. Only 's' uses the precision; numbers
            // ignore it.
            conversion.precision = 0;
            ++p;
            while (*p >= '0' && *p <= '9') conversion.precision = conversion.precision * 10 + (*p++ - '0');
        }
        while (*p == 'h' || *p == 'l') ++p;
        switch (*p) {
            case 'd':
            case 'i': {
                const std::int32_t value = va_arg(arguments, std::int32_t);
                const bool negative = value < 0;
                // Unsigned subtraction also works for -2147483648, whose magnitude does not fit a
                // signed 32-bit integer.
                const std::uint32_t magnitude =
                    negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
                putNumber(out, conversion, magnitude, negative, 10, false);
                break;
            }
            case 'u':
                putNumber(out, conversion, va_arg(arguments, std::uint32_t), false, 10, false);
                break;
            case 'x':
            case 'X':
                putNumber(out, conversion, va_arg(arguments, std::uint32_t), false, 16, *p == 'X');
                break;
            case 'c': {
                const char c = static_cast<char>(va_arg(arguments, int));
                putPadded(out, conversion, &c, 1, false);
                break;
            }
            case 's': {
                const char* text = va_arg(arguments, const char*);
                if (text == nullptr) text = "(null)";
                int length = 0;
                while (text[length] != '\0' && (conversion.precision < 0 || length < conversion.precision))
                    ++length;
                // Strings are padded with spaces even when the '0' flag is given.
                conversion.zeroPad = false;
                putPadded(out, conversion, text, length, false);
                break;
            }
            case '\0':
                // Stepping back lets the loop's own ++p land on the terminating zero and stop
                // there.
                --p;  // a lone '%' at the end
                break;
            default:
                out.put(*p);  // "%%" and unknown conversions print the character
                break;
        }
    }
    va_end(arguments);
    out.buffer[out.length] = '\0';
    // The count of characters stored, so a text cut at the limit returns 1023.
    return out.length;
}
