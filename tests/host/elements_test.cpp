// The element tree as the host treats it: tree order, callbacks in their
// forms, values by token type, Hidden, pictures and text buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fixture.h"

namespace {

using fixture::Started;

TEST(Tree, ReachableElementsInTreeOrderWithTheirPictures) {
    Started started;
    const auto& elements = started.panel.elements();
    // Ends the test on a wrong count, because the loop below runs to elements.size() and would
    // index past the expected table. Strings carry -1 there in place of a resource id.
    ASSERT_EQ(elements.size(), fixture::elementCount);
    const std::vector<std::pair<int, int>> kindsAndIds = {
        {gauge::staticImageKind, 100}, {gauge::needleKind, 200}, {gauge::iconKind, 300},
        {gauge::stringKind, -1},       {gauge::stringKind, -1},  {gauge::spriteKind, 400},
        {gauge::staticImageKind, 500}, {gauge::iconKind, 600},   {gauge::needleKind, 800},
    };
    for (std::size_t i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(elements[i].kind(), kindsAndIds[i].first) << "element " << i;
        EXPECT_EQ(elements[i].resourceId(), kindsAndIds[i].second) << "element " << i;
    }
    // Picture k of an element is its resource id + 3k.
    std::vector<int> selectorIds, cardIds;
    for (const auto* picture : elements[fixture::selector].pictures) selectorIds.push_back(picture->id);
    for (const auto* picture : elements[fixture::card].pictures) cardIds.push_back(picture->id);
    EXPECT_EQ(selectorIds, (std::vector{300, 303, 306}));
    EXPECT_EQ(cardIds, (std::vector{400, 403}));
    EXPECT_TRUE(elements[fixture::readout].pictures.empty());
}

// Token 71 is set to 1 to provoke the unreachable element's callback, and three frames give a late
// call the chance to show. Its effects on the readout and the selector are checked as well as its
// absence from the element list.
TEST(Tree, UnreachableElementIsNeverSetUpOrCalled) {
    Started started;
    auto& panel = started.panel;
    panel.variables().setDouble(71, 1.0);
    for (int i = 0; i < 3; ++i) panel.runFrame();
    for (const auto& element : panel.elements()) EXPECT_NE(element.resourceId(), 700);
    // Its callback would have turned the readout red and hidden the selector.
    EXPECT_NE(panel.element(fixture::readout).colour(), 0x0000FFu);
    EXPECT_FALSE(panel.element(fixture::selector).hidden());
}

TEST(Callbacks, EachFormGetsWhatItExpects) {
    Started started;
    auto& panel = started.panel;
    auto& values = panel.variables();
    // Tokens 65, 66 and 67 feed the pointer, the selector and the readout; 69 and 70 feed the
    // card's first and third sources. The values all differ, so a result delivered to the wrong
    // element or slot fails.
    values.setDouble(65, 37.25);
    values.setDouble(66, 1.0);
    values.setDouble(67, 42.0);
    values.setDouble(69, -3.5);
    values.setDouble(70, 90.0);
    panel.update();
    EXPECT_EQ(panel.element(fixture::pointer).result(), 37.25);
    EXPECT_EQ(panel.element(fixture::selector).result(), 1.0);
    EXPECT_EQ(panel.element(fixture::readout).result(), 42.0);
    EXPECT_EQ(panel.element(fixture::readout).text(), "42");
    // The sprite's unused y source (token 0, no callback, scale 0) takes no part.
    const auto& card = panel.element(fixture::card);
    EXPECT_EQ(card.results[0], -3.5);
    // An unused source must stay without a value; a result of 0 would count as a real one.
    EXPECT_FALSE(card.results[1].has_value());
    EXPECT_EQ(card.results[2], 90.0);
    // One update makes exactly one call per element, also for the card with its two active
    // sources.
    for (const auto& element : panel.elements()) EXPECT_EQ(element.calls, 1);
}

TEST(Callbacks, ValuesAreWrittenInTheFormTheirTokenCarries) {
    Started started;
    auto& panel = started.panel;
    panel.variables().setInteger(42, 1);
    panel.variables().setText(47, "ABC");
    panel.update();
    // Integer and text tokens reach string callbacks raw, through the element's records.
    EXPECT_EQ(panel.element(fixture::ident).text(), "ABC1");

    // The host's own records are inspected byte by byte here, since the text "ABC1" alone would
    // not show what lies in the upper half of each 8-byte value.
    const auto refreshed = inspection::variablesPassedTo(panel, host::Operation::lookupVariable);
    for (const auto* variable : refreshed) {
        const auto bytes = inspection::valueBytes(*variable);
        if (variable->token == 42) {
            // A 32-bit 1 with zero above it: a denormal that must not compare equal to 0.0.
            EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 0, 0, 0, 0, 0, 0, 0}));
            // Read as a double, these bytes are about 4.9e-324. Clearing only the low half, or
            // flushing denormals to zero, would make a set integer look like 0.0.
            EXPECT_NE(variable->value, 0.0);
        }
        if (variable->token == 47) {
            // The value holds a pointer to the characters, not the characters themselves. Pointers
            // are four bytes in these modules, so the pointer fills the low half and the other
            // four bytes must be zero.
            const char* text;
            std::memcpy(&text, bytes.data(), sizeof text);
            EXPECT_STREQ(text, "ABC");
            EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 4, bytes.end()),
                      (std::vector<unsigned char>{0, 0, 0, 0}));
        }
    }
}

TEST(Hidden, HiddenElementsAreStillCalledAndDrawnByTheirOwnBit) {
    Started started;
    auto& panel = started.panel;
    panel.variables().setDouble(66, 2.0);   // the selector hides the pointer, its ancestor
    panel.variables().setDouble(67, -1.0);  // the readout hides itself
    panel.runFrame();
    EXPECT_TRUE(panel.element(fixture::pointer).hidden());
    EXPECT_TRUE(panel.element(fixture::readout).hidden());
    const auto& drawn = panel.drawn();
    // drawn lists element indexes, so a hidden element is recognised by its index being absent.
    const auto isDrawn = [&](std::size_t index) {
        return std::find(drawn.begin(), drawn.end(), index) != drawn.end();
    };
    EXPECT_FALSE(isDrawn(fixture::pointer));
    EXPECT_FALSE(isDrawn(fixture::readout));
    // Everything after the hidden pointer in its chain is still drawn.
    EXPECT_TRUE(isDrawn(fixture::selector));
    EXPECT_TRUE(isDrawn(fixture::ident));
    EXPECT_TRUE(isDrawn(fixture::card));

    // A hidden element's callback runs and can show it again.
    panel.variables().setDouble(67, 12.0);
    panel.runFrame();
    EXPECT_FALSE(panel.element(fixture::readout).hidden());
    EXPECT_EQ(panel.element(fixture::readout).text(), "12");
    // Two frames have run, so 2 calls prove that the readout was also called in the frame where it
    // was hidden.
    EXPECT_EQ(panel.element(fixture::readout).calls, 2);
}

// The first update leaves "7" in green. The second changes both inputs, but -5 hides the readout,
// so neither its text nor its colour may follow: "7" and 0x00FF00 remain.
TEST(Hidden, HiddenTextKeepsItsLastTextAndColour) {
    Started started;
    auto& panel = started.panel;
    panel.variables().setDouble(67, 7.0);
    panel.variables().setDouble(68, 1.0);
    panel.update();
    EXPECT_EQ(panel.element(fixture::readout).colour(), 0x00FF00u);
    panel.variables().setDouble(67, -5.0);
    panel.variables().setDouble(68, 0.0);
    panel.update();
    EXPECT_TRUE(panel.element(fixture::readout).hidden());
    EXPECT_EQ(panel.element(fixture::readout).text(), "7");
    EXPECT_EQ(panel.element(fixture::readout).colour(), 0x00FF00u);
}

TEST(Pictures, IconResultsChooseAPicture) {
    struct Case {
        double result;
        int shownId;  // 0: nothing
    };
    // Results 0 to 2 index the three pictures, so 2 gives 300 + 3 * 2 = 306. One below, one above
    // and NaN show nothing. All cases share one panel, so an invalid result must also clear the
    // picture shown by the case before it.
    const Case cases[] = {{0, 300}, {1, 303}, {2, 306}, {-1, 0}, {3, 0}, {NAN, 0}};
    Started started;
    auto& panel = started.panel;
    for (const auto& c : cases) {
        panel.variables().setDouble(66, c.result);
        panel.update();
        const auto* shown = panel.element(fixture::selector).shownPicture();
        EXPECT_EQ(shown ? shown->id : 0, c.shownId) << "result " << c.result;
    }
}

// Before the click the lamp shows nothing. The click lands on the panel at 35, 5, and the update
// after it runs the callbacks whose result brings up picture 600.
TEST(Pictures, OnePictureIconShowsItForOneAndNothingForMinusOne) {
    Started started;
    auto& panel = started.panel;
    panel.update();
    EXPECT_EQ(panel.element(fixture::modeLamp).shownPicture(), nullptr);
    panel.click(35, 5);
    panel.update();
    // Must be an ASSERT, as the next line dereferences the pointer.
    ASSERT_NE(panel.element(fixture::modeLamp).shownPicture(), nullptr);
    EXPECT_EQ(panel.element(fixture::modeLamp).shownPicture()->id, 600);
}

TEST(Pictures, BitmapsArriveWithTheirSizePaletteAndTransparency) {
    Started started;
    const auto& background = started.panel.picture(100);
    EXPECT_EQ(background.width, 40);
    EXPECT_EQ(background.height, 30);
    EXPECT_TRUE(background.transparentAt(0, 0));
    EXPECT_FALSE(background.transparentAt(4, 0));  // near-black covers
    EXPECT_EQ(background.at(4, 0), (host::Colour{8, 8, 8}));
    EXPECT_EQ(background.at(20, 20), (host::Colour{64, 64, 64}));
    // Unlike the greys above, this colour has unequal channels, so swapping the first and last
    // would give 255, 255, 0 and fail.
    EXPECT_EQ(started.panel.picture(303).at(3, 3), (host::Colour{0, 255, 255}));
}

// The buffer has room for 3 characters and a terminating zero. "123" fills it exactly without a
// warning, whereas "1234567" needs 8 bytes and must give one warning, one counted fault and a text
// still held to 3 characters.
TEST(TextBuffers, AWritePastTheBufferIsReportedAndContained) {
    Started started;
    auto& panel = started.panel;
    panel.variables().setDouble(67, 123.0);  // three characters fit
    panel.update();
    EXPECT_TRUE(panel.warnings().empty());
    EXPECT_EQ(panel.element(fixture::readout).text(), "123");

    panel.variables().setDouble(67, 1234567.0);
    panel.update();
    // An ASSERT, since warnings()[0] is read next and must exist.
    ASSERT_EQ(panel.warnings().size(), 1u);
    EXPECT_NE(panel.warnings()[0].find("wrote past its text buffer of 3 characters"), std::string::npos)
        << panel.warnings()[0];
    EXPECT_EQ(panel.element(fixture::readout).text().size(), 3u);
    EXPECT_EQ(panel.textBufferFaults(), 1);
}

// This fault stays within the four bytes, so a check for writes past the end would not notice it.
// The host has to end the text itself: "0.5" is kept and the fourth byte is dropped.
TEST(TextBuffers, ATextWithoutItsTerminatingZeroIsReportedAndEnded) {
    Started started;
    auto& panel = started.panel;
    panel.variables().setDouble(67, 0.5);  // fills all four bytes, no zero among them
    panel.update();
    ASSERT_EQ(panel.warnings().size(), 1u);
    EXPECT_NE(panel.warnings()[0].find("left no terminating zero in its text buffer of 3 characters"),
              std::string::npos)
        << panel.warnings()[0];
    EXPECT_EQ(panel.element(fixture::readout).text(), "0.5");
    EXPECT_EQ(panel.textBufferFaults(), 1);

    // A proper text afterwards adds nothing, while the earlier warning and fault stay: both counts
    // run over the panel's life and are not reset by an update.
    panel.variables().setDouble(67, 12.0);
    panel.update();
    EXPECT_EQ(panel.warnings().size(), 1u);
    EXPECT_EQ(panel.textBufferFaults(), 1);
}

}  // namespace
