// Every text stays within its room, the element's character count, whatever
// the host delivers: long identifiers, large and negative numbers, numbers
// that are not finite, and no text at all. The host's guard behind each
// buffer reports any write past it.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "navigation_display_panel.h"

namespace {

using namespace navigation_display_test;

// The limits a host can deliver. std::nan is not constexpr before C++23, so notANumber below is
// only const.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double largest = std::numeric_limits<double>::max();
const double notANumber = std::nan("");

// The first VOR, the ADF and the second VOR all giving data.
struct AllSourcesDisplay : Display {
    explicit AllSourcesDisplay(bool rose = false) {
        // Clicks into rose mode before any data is set; without the click the display stays in arc
        // mode.
        if (rose) clickMode();
        setInteger(vor1Flag, 1);
        set(adfFlag, 1.0);
        set(vor2Flag, 1.0);
        set(groundSpeed, 60.0);
        settle();
    }
};

struct NumberCase {
    double value;
    const char* text;
};

// Sets one token to each value and checks the text of one readout.
void expectTexts(Display& display, int token, std::size_t row, std::initializer_list<NumberCase> cases) {
    // All cases run on one display in order, so a text left over from the case before fails
    // wherever the two expected texts differ.
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "tree index " << row << ", value " << c.value);
        display.set(token, c.value);
        display.frame();
        EXPECT_TRUE(display.shown(row));
        EXPECT_EQ(display.text(row), c.text);
        // Checked apart from the text itself, so an expected text that is too long for the element
        // fails here even when it matches.
        EXPECT_LE(display.text(row).size(),
                  static_cast<std::size_t>(display.panel.element(row).characterCount()));
    }
    // The message is streamed only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(display.panel.warnings().empty()) << display.panel.warnings().front();
}

// The value is rounded before its length is judged: 999.4 gives 999 and fits, 999.6 gives 1000 and
// does not. A minus sign takes one of the three characters, so -99 fits and -100 does not.
TEST(TextRooms, WindValuesOfMoreThanThreeCharactersShowDashes) {
    AllSourcesDisplay display;
    // Only the first pair spells out its type; the braces after it take the same one.
    for (const auto& [token, row] :
         {std::pair{windSpeedToken, windSpeed}, {windDirectionToken, windDirection}})
        expectTexts(display, token, row,
                    {{999.4, "999"},
                     {999.6, "---"},
                     {12345.0, "---"},
                     {-99.0, "-99"},
                     {-100.0, "---"},
                     {largest, "---"},
                     {-largest, "---"},
                     {infinity, "---"},
                     {-infinity, "---"},
                     {notANumber, "---"},
                     {-notANumber, "---"}});
}

// Four characters hold three digits and the degree sign. 1000 needs the sign's place, and 10000 is
// too long even without it, so dashes return with the sign. The padding to three counts the minus:
// -5 reads -05.
TEST(TextRooms, CourseLosesItsDegreeSignBeforeItsDigits) {
    AllSourcesDisplay display;
    expectTexts(display, course, courseReadout,
                {{999.0, "999\xB0"},
                 {1000.0, "1000"},
                 {-5.0, "-05\xB0"},
                 {-99.0, "-99\xB0"},
                 {-100.0, "-100"},
                 {9999.4, "9999"},
                 {10000.0, "---\xB0"},
                 {largest, "---\xB0"},
                 {infinity, "---\xB0"},
                 {-infinity, "---\xB0"},
                 {notANumber, "---\xB0"}});
}

// Five characters hold one decimal up to 999.9. 999.96 would round to 1000.0, which is six, so it
// reads 1000. From there the decimals are cut, not rounded: 12345.6 reads 12345. Six digits give
// dashes.
TEST(TextRooms, DistanceFromAThousandOnLosesItsDecimal) {
    AllSourcesDisplay display;
    expectTexts(display, vor1Distance, distanceReadout,
                {{999.94, "999.9"},
                 {999.96, "1000"},
                 {1234.5, "1234"},
                 {12345.6, "12345"},
                 {99999.9, "99999"},
                 {123456.7, "---"},
                 {1e300, "---"},
                 {largest, "---"},
                 {infinity, "---"},
                 // Not above zero reads 0.0.
                 {-infinity, "0.0"},
                 {-largest, "0.0"},
                 {notANumber, "0.0"}});
}

// Eight characters hold 999.9 NM or 10000 NM. 123456 NM would be nine, so the unit goes and up to
// eight digits stand alone; nine digits give dashes with the unit back.
TEST(TextRooms, PanelDistanceFromAThousandLosesItsDecimalThenItsUnit) {
    for (const bool rose : {false, true}) {
        SCOPED_TRACE(rose ? "rose" : "arc");
        AllSourcesDisplay display(rose);
        // In arc mode the right-hand readouts need this click before the second source's distance
        // can be checked.
        if (!rose) display.clickRightSelector();
        // 9999.9 reads 9999 but 9999.96 reads 10000: the value is first rounded to one decimal,
        // giving 10000.0, and then loses that decimal. The array behind the list lives as long as
        // this variable, so both calls below can use it.
        const std::initializer_list<NumberCase> cases = {
            {999.94, "999.9 NM"},    {1000.0, "1000 NM"},    {9999.9, "9999 NM"},  {9999.96, "10000 NM"},
            {12345.6, "12345 NM"},   {99999.94, "99999 NM"}, {123456.7, "123456"}, {12345678.9, "12345678"},
            {123456789.0, "--- NM"}, {1e300, "--- NM"},      {largest, "--- NM"},  {infinity, "--- NM"},
        };
        // Left out in rose mode, where the left side belongs to the ADF and not to the first VOR.
        if (!rose) expectTexts(display, vor1Distance, leftDistance, cases);
        expectTexts(display, vor2Distance, rightDistance, cases);
    }
}

// Differs from the distance readout tested above, which stays shown and reads 0.0 for such values.
TEST(TextRooms, NegativeOrNotANumberDistanceHidesThePanelReadout) {
    AllSourcesDisplay display;
    display.clickRightSelector();
    display.frame();
    // -1e-300 would print as zero at one decimal, so hiding it shows that the sign of the raw
    // value decides.
    for (const double distance : {-infinity, -largest, -1e-300, notANumber}) {
        SCOPED_TRACE(testing::Message() << "distance " << distance);
        display.set(vor1Distance, distance);
        display.set(vor2Distance, distance);
        display.frame();
        EXPECT_TRUE(display.hidden(leftDistance));
        EXPECT_TRUE(display.hidden(rightDistance));
    }
    EXPECT_TRUE(display.panel.warnings().empty());
}

// The time shows only for 0 to 23 hours; whatever the speed, nothing longer
// or negative is written and no infinite number is cut to a whole one.
TEST(TextRooms, TimeToGoHiddenForTimesItCannotShow) {
    struct Case {
        double distance;
        double speed;
    };
    // The quotients cover each way out of range: negative, not a number, infinite by a zero speed
    // or by overflow (largest over 1e-300), and finite but huge. 100 over minus infinity is -0.0,
    // which hides too. 35791394.1 hours are 2147483646 minutes, one below the largest 32-bit
    // integer.
    const Case cases[] = {
        {100.0, -60.0},    {100.0, -infinity}, {100.0, notANumber}, {infinity, 60.0},
        {largest, 1e-300}, {1e10, 1.0},        {36e9, 1.0},         {35791394.1, 1.0},
        {100.0, 0.0},      {100.0, -0.0},      {notANumber, 60.0},  {1e300, -1e-300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << ", speed " << c.speed);
        // A fresh display for each case, so that the readout is first seen working and then seen
        // to hide.
        AllSourcesDisplay display;
        display.set(vor1Distance, 100.0);
        display.frame();
        // 100 at speed 60 takes 100 minutes. If this fails, ASSERT ends the test, since the checks
        // below rely on this text.
        ASSERT_EQ(display.text(timeReadout), " 1:40");
        display.set(vor1Distance, c.distance);
        display.set(groundSpeed, c.speed);
        display.frame();
        EXPECT_TRUE(display.hidden(timeReadout));
        // Hiding leaves the last text in place, which shows that nothing was written for the bad
        // time.
        EXPECT_EQ(display.text(timeReadout), " 1:40");
        EXPECT_TRUE(display.panel.warnings().empty());
    }
    // An infinite speed takes no time.
    AllSourcesDisplay display;
    // 100 over infinity is exactly 0, which lies within 0 to 23 hours and is shown.
    display.set(vor1Distance, 100.0);
    display.set(groundSpeed, infinity);
    display.frame();
    EXPECT_TRUE(display.shown(timeReadout));
    EXPECT_EQ(display.text(timeReadout), " 0:00");
}

// Arc mode shows the first VOR's identifier left and the ADF's right, rose
// mode the ADF's left and the second VOR's right; all three are set alike.
TEST(TextRooms, LongIdentifiersShowTheirFirstCharacters) {
    struct Case {
        const char* ident;
        const char* text;
    };
    const Case cases[] = {
        {"ABCDE", "ABCD"}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCD"}, {"ABCD", "ABCD"}, {"A", "   A"}};
    for (const bool rose : {false, true}) {
        SCOPED_TRACE(rose ? "rose" : "arc");
        AllSourcesDisplay display(rose);
        // The one-letter case comes last on the same display, so it also shows that no letter of
        // ABCD stays behind.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.ident);
            for (const int token : {vor1Ident, adfIdent, vor2Ident}) display.setText(token, c.ident);
            display.frame();
            for (const std::size_t row : {identReadout, leftIdent, rightIdent})
                EXPECT_EQ(display.text(row), c.text) << "tree index " << row;
        }
        EXPECT_TRUE(display.panel.warnings().empty());
    }
}

TEST(TextRooms, NoTextShowsABlankIdentifier) {
    for (const bool rose : {false, true}) {
        SCOPED_TRACE(rose ? "rose" : "arc");
        AllSourcesDisplay display(rose);
        // Real identifiers come first, so the blanks expected later prove that the old text was
        // overwritten.
        display.setText(vor1Ident, "TOU");
        display.setText(adfIdent, "KB");
        display.setText(vor2Ident, "GAI");
        display.frame();
        display.setNullText(vor1Ident);
        display.setNullText(adfIdent);
        display.setNullText(vor2Ident);
        display.frame();
        for (const std::size_t row : {identReadout, leftIdent, rightIdent}) {
            EXPECT_TRUE(display.shown(row)) << "tree index " << row;
            // Blank means four spaces in an element still shown, not an empty text or a hidden
            // element.
            EXPECT_EQ(display.text(row), "    ") << "tree index " << row;
        }
        EXPECT_TRUE(display.panel.warnings().empty());
    }
}

}  // namespace
