// Writing the display's texts into the host's buffers, which hold an
// element's character count and the terminating zero and no more. Every
// text is formatted on the stack first and only what fits is copied.
#pragma once

#include "frame/records.h"

namespace navigation_display {

// Copies the text's first characters that fit the element's room.
void writeText(gauge::StringElement& element, const char* text);

// `value` printed with the runtime's sprintf and `format` (one conversion of
// a double, at most one decimal), then `unit`. A text too long for the room
// first loses the number's fraction, then the unit; a number whose whole
// part does not fit either shows as "---", never as other digits, and so
// does one that is not finite (msvcrt and the C library spell those
// differently, msvcrt even as digits).
void writeNumber(gauge::StringElement& element, const char* format, double value, const char* unit = "");

// Which formatter prints an identifier.
enum class Printer { runtimeSprintf, user32Wsprintf };

// An identifier as "%4s" prints it, right-aligned in four places. One longer
// than the room shows its first characters, and only those are read; a null
// text shows blank.
void writeIdentifier(gauge::StringElement& element, const char* identifier, Printer printer);

}  // namespace navigation_display
