/*
 * Draws the same strip of literal values onto whichever page canvas it is given, below what that
 * page has drawn itself. A rule and two dividers frame three blocks of two lines, and the
 * constants here place them all relative to dataStripTop.
 */
#include "data_strip.h"

#include "ecam_colours.h"
#include "ecam_text.h"

namespace system_display {
namespace {

// The strip's three blocks, each a label column and a value column; the
// weights and centres of gravity are not computed, so they show amber XX.
constexpr int blockLefts[] = {3, 66, 129};
// Each divider stands 4 columns left of the block it opens: 62 before 66, 125 before 129.
constexpr int blockDividers[] = {62, 125};
// Used by the two weight blocks; the temperature block sets its values at 20.
constexpr int valueOffset = 25;
// With the strip's top at 166 the two baselines fall at 175 and 185.
constexpr int firstBaseline = dataStripTop + 9;
constexpr int secondBaseline = dataStripTop + 19;

}  // namespace

void drawDataStrip(paint::Canvas& page) {
    page.fillRect(0, dataStripTop, page.width(), 1, white);
    // Each divider covers rows 169 to 187, leaving two clear rows under the rule.
    for (int x : blockDividers) page.fillRect(x, dataStripTop + 3, 1, 19, white);

    const auto& font = labelFont();
    const std::string degreesC = std::string(degreeSign) + "C";
    const int tat = blockLefts[0], zfw = blockLefts[1], gw = blockLefts[2];
    print(page, font, tat, firstBaseline, {{"TAT", white}});
    print(page, font, tat + 20, firstBaseline, {{"+19", green}, {" ", white}, {degreesC, cyan}});
    print(page, font, tat, secondBaseline, {{"SAT", white}});
    print(page, font, tat + 20, secondBaseline, {{"+18", green}, {" ", white}, {degreesC, cyan}});

    print(page, font, zfw, firstBaseline, {{"ZFW", white}});
    print(page, font, zfw + valueOffset, firstBaseline, {{"XX", amber}, {" ", white}, {"KG", cyan}});
    print(page, font, zfw, secondBaseline, {{"ZFCG", white}});
    print(page, font, zfw + valueOffset, secondBaseline, {{"XX", amber}, {" ", white}, {"%", cyan}});

    print(page, font, gw, firstBaseline, {{"GW", white}});
    print(page, font, gw + valueOffset, firstBaseline, {{"XX", amber}, {" ", white}, {"KG", cyan}});
    print(page, font, gw, secondBaseline, {{"C.G", white}});
    print(page, font, gw + valueOffset, secondBaseline, {{"XX", amber}, {" ", white}, {"%", cyan}});
}

}  // namespace system_display
