// The display's text writers on rooms that its tree does not have: none,
// one or two characters, and more than an identifier's fifteen, each with
// the buffer's bytes past the room left alone.
#include "readout_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

struct Readout {
    explicit Readout(int room) {
        element.characterCount = room;
        element.textBuffer = buffer;
        std::memset(buffer, '#', sizeof buffer);
    }
    std::string text() const { return std::string(buffer, strnlen(buffer, sizeof buffer)); }
    // Nothing written past the room and its terminating zero.
    bool keptToItsRoom() const {
        for (std::size_t i = static_cast<std::size_t>(element.characterCount) + 1; i < sizeof buffer; ++i)
            if (buffer[i] != '#') return false;
        return true;
    }
    gauge::StringElement element{};
    char buffer[48];
};

TEST(ReadoutText, NumbersInRoomsTooSmallForTheirDashes) {
    struct Case {
        int room;
        const char* format;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "%3.0f", 12, ""},     {1, "%3.0f", 12, "-"},
        {2, "%3.0f", 12, "--"},   {2, "%1.0f", 5, "5"},
        {2, "%3.1f", 5, "5"},     {1, "%3.0f", std::numeric_limits<double>::infinity(), "-"},
        {3, "%3.0f", 1e9, "---"},
    };
    for (const Case& c : cases) {
        Readout readout(c.room);
        navigation_display::writeNumber(readout.element, c.format, c.value);
        EXPECT_EQ(readout.text(), c.text) << "room " << c.room << ", " << c.value;
        EXPECT_TRUE(readout.keptToItsRoom()) << "room " << c.room << ", " << c.value;
    }
}

TEST(ReadoutText, TextsShorterThanTheirRoomAndIdentifiersLongerThanFifteen) {
    Readout unit(8);
    navigation_display::writeText(unit.element, "NM");
    EXPECT_EQ(unit.text(), "NM");
    EXPECT_TRUE(unit.keptToItsRoom());

    for (const auto printer :
         {navigation_display::Printer::runtimeSprintf, navigation_display::Printer::user32Wsprintf}) {
        Readout wide(20);
        navigation_display::writeIdentifier(wide.element, "ABCDEFGHIJKLMNOPQR", printer);
        EXPECT_EQ(wide.text(), "ABCDEFGHIJKLMNO");  // an identifier is read to fifteen characters at most
        EXPECT_TRUE(wide.keptToItsRoom());
        navigation_display::writeIdentifier(wide.element, "AB", printer);
        EXPECT_EQ(wide.text(), "  AB");
        Readout none(0);
        navigation_display::writeIdentifier(none.element, "KLO", printer);
        EXPECT_EQ(none.text(), "");
        EXPECT_TRUE(none.keptToItsRoom());
    }
}

}  // namespace
