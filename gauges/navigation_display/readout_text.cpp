#include "readout_text.h"

#include <cmath>
#include <cstring>

#include "frame/text_format.h"

namespace navigation_display {
namespace {

// Shown where a number cannot be.
constexpr char noNumber[] = "---";

// Holds any finite double printed with at most one decimal: the 309 digits
// of the largest, a sign, the point, the decimal and the terminating zero.
constexpr std::size_t printedNumberSize = 320;

// The element's room: its character count, without the terminating zero.
std::size_t roomOf(const gauge::StringElement& element) {
    return element.characterCount > 0 ? static_cast<std::size_t>(element.characterCount) : 0;
}

// One way of showing a number: its first `length` characters, then the unit
// or not.
struct NumberText {
    const char* number;
    std::size_t length;
    bool withUnit;
};

}  // namespace

void writeText(gauge::StringElement& element, const char* text) {
    const std::size_t room = roomOf(element);
    std::size_t length = 0;
    while (length < room && text[length] != '\0') ++length;
    std::memcpy(element.textBuffer, text, length);
    element.textBuffer[length] = '\0';
}

void writeNumber(gauge::StringElement& element, const char* format, double value, const char* unit) {
    char printed[printedNumberSize];
    if (std::isfinite(value))
        runtimeSprintf(printed, format, value);
    else
        std::strcpy(printed, noNumber);
    const std::size_t length = std::strlen(printed);
    const char* point = std::strchr(printed, '.');
    const std::size_t wholeLength = point != nullptr ? static_cast<std::size_t>(point - printed) : length;
    constexpr std::size_t noNumberLength = sizeof noNumber - 1;

    // In order of preference.
    const NumberText choices[] = {
        {printed, length, true},          {printed, wholeLength, true},      {printed, wholeLength, false},
        {noNumber, noNumberLength, true}, {noNumber, noNumberLength, false},
    };
    const std::size_t room = roomOf(element);
    const std::size_t unitLength = std::strlen(unit);
    for (const NumberText& choice : choices) {
        const std::size_t unitPart = choice.withUnit ? unitLength : 0;
        if (choice.length + unitPart > room) continue;
        std::memcpy(element.textBuffer, choice.number, choice.length);
        std::memcpy(element.textBuffer + choice.length, unit, unitPart);
        element.textBuffer[choice.length + unitPart] = '\0';
        return;
    }
    writeText(element, noNumber);  // a room of fewer than three characters
}

void writeIdentifier(gauge::StringElement& element, const char* identifier, Printer printer) {
    constexpr std::size_t longestCut = 15;
    char cut[longestCut + 1];
    std::size_t length = 0;
    const std::size_t room = roomOf(element) < longestCut ? roomOf(element) : longestCut;
    if (identifier != nullptr)
        while (length < room && identifier[length] != '\0') ++length;
    if (length > 0) std::memcpy(cut, identifier, length);
    cut[length] = '\0';

    char text[longestCut + 8];  // "%4s" pads to four places at least
    if (printer == Printer::user32Wsprintf)
        wsprintfA(text, "%4s", cut);
    else
        runtimeSprintf(text, "%4s", cut);
    writeText(element, text);
}

}  // namespace navigation_display
