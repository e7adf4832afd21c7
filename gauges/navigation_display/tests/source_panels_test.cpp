// The source panels in the lower corners: which source each shows in each
// mode, its label and symbol, its identifier in white or green, and its
// distance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "navigation_display_panel.h"

namespace {

using namespace navigation_display_test;

constexpr std::uint32_t white = 0xFFFFFF, green = 0x00FF00;
const double notANumber = std::nan("");

// The defaults mean that all three sources give data. The first VOR's flag is a whole number,
// while the other two are doubles and can therefore be fractions or not a number, which the cases
// below make use of.
struct Sources {
    int vor1 = 1;  // token 43
    double adf = 1.0;
    double vor2 = 1.0;
};

// A display with its mode and selectors clicked into place and the three
// sources' flags, identifiers and distances set.
struct PanelDisplay : Display {
    // A new display is in arc mode with the first VOR on the left and the ADF on the right. Each
    // true adds one click away from that state, so in rose mode the selector arguments mean only
    // that the selector was clicked, not what the panel shows.
    PanelDisplay(bool rose, bool leftAdf, bool rightVor2, const Sources& sources) {
        if (rose) clickMode();
        if (leftAdf) clickLeftSelector();
        if (rightVor2) clickRightSelector();
        setInteger(vor1Flag, sources.vor1);
        set(adfFlag, sources.adf);
        set(vor2Flag, sources.vor2);
        // Identifiers of two and three characters show the padding: in a room of four they are set
        // to the right, as " TOU" and "  KB".
        setText(vor1Ident, "TOU");
        setText(adfIdent, "KB");
        setText(vor2Ident, "GAI");
        set(vor1Distance, 12.5);
        set(vor2Distance, 88.8);
        settle();
    }
};

// What a panel shows: the picture index of label and symbol, the identifier
// (null: hidden) and its colour, the distance (null: hidden).
struct PanelShows {
    // One index serves both icons of a panel, 0 or 1 for the picture and -1 for none.
    int picture;
    const char* ident;
    std::uint32_t colour;
    const char* distance;
};
constexpr PanelShows nothing{-1, nullptr, 0, nullptr};

// Tree indexes of one corner's four elements, and the picture numbers that index 0 and index 1
// stand for in its two icons.
struct Panel {
    std::size_t symbol, label, ident, distance;
    int symbolPictures[2];
    int labelPictures[2];
};
// Index 0 is the first VOR here and index 1 the ADF. On the right index 0 is the ADF and index 1
// the second VOR, so the same index means different sources in the two panels, and 16403 is the
// ADF's symbol in both.
constexpr Panel left{leftSourceSymbol, leftSourceLabel, leftIdent,
                     leftDistance,     {16400, 16403},  {16384, 16387}};
constexpr Panel right{rightSourceSymbol, rightSourceLabel, rightIdent,
                      rightDistance,     {16403, 16406},   {16386, 16389}};

// Checks one corner in full. Text and colour are compared only while the element is shown, since a
// hidden one keeps what it last held.
void expectPanel(const PanelDisplay& display, const Panel& panel, const PanelShows& shows) {
    for (const std::size_t icon : {panel.symbol, panel.label})
        EXPECT_EQ(display.result(icon), shows.picture) << "tree index " << icon;
    // An index of -1 must not reach the picture arrays, so the empty panel has a branch of its
    // own.
    if (shows.picture < 0) {
        EXPECT_EQ(display.shownPicture(panel.symbol), -1);
        EXPECT_EQ(display.shownPicture(panel.label), -1);
    } else {
        EXPECT_EQ(display.shownPicture(panel.symbol), panel.symbolPictures[shows.picture]);
        EXPECT_EQ(display.shownPicture(panel.label), panel.labelPictures[shows.picture]);
    }
    // The icons show nothing through their index, never through Hidden.
    EXPECT_TRUE(display.shown(panel.symbol));
    EXPECT_TRUE(display.shown(panel.label));
    EXPECT_EQ(display.shown(panel.ident), shows.ident != nullptr);
    if (shows.ident != nullptr) {
        EXPECT_EQ(display.text(panel.ident), shows.ident);
        EXPECT_EQ(display.colour(panel.ident), shows.colour);
    }
    EXPECT_EQ(display.shown(panel.distance), shows.distance != nullptr);
    if (shows.distance != nullptr) {
        EXPECT_EQ(display.text(panel.distance), shows.distance);
    }
}

TEST(SourcePanels, EachModeAndSelectorShowsItsSourceWhileItsFlagIsSet) {
    // The expected looks are numbered by the panel's own picture index, which is why the ADF
    // appears twice: adf1 for the left corner and adf2 for the right. The ADF has no distance in
    // either.
    const PanelShows vor1{0, " TOU", white, "12.5 NM"};
    const PanelShows adf1{1, "  KB", green, nullptr};
    const PanelShows adf2{0, "  KB", green, nullptr};
    const PanelShows vor2{1, " GAI", white, "88.8 NM"};
    // What the second VOR leaves in arc mode with a flag between 0 and 1: its icons, but neither
    // identifier nor distance.
    const PanelShows vor2PicturesOnly{1, nullptr, 0, nullptr};
    struct Case {
        const char* name;
        bool rose, leftAdf, rightVor2;
        Sources sources;
        PanelShows left, right;
    };
    // In arc mode the selectors choose the sources; in rose mode the left panel shows the ADF and
    // the right the second VOR whatever was clicked. A flag of 0.5 for the second VOR gives the
    // icons alone in arc mode, as it is above 0 but below 1, and the whole panel in rose mode. A
    // flag that is not a number hides the source in both modes.
    const Case cases[] = {
        {"arc, all set", false, false, false, {}, vor1, adf2},
        {"arc, no first VOR", false, false, false, {0, 1.0, 1.0}, nothing, adf2},
        {"arc, no ADF", false, false, false, {1, 0.0, 1.0}, vor1, nothing},
        {"arc, ADF left, VOR 2 right", false, true, true, {}, adf1, vor2},
        {"arc, ADF left without ADF", false, true, true, {1, 0.0, 1.0}, nothing, vor2},
        {"arc, VOR 2 at 0.5", false, true, true, {1, 1.0, 0.5}, adf1, vor2PicturesOnly},
        {"arc, VOR 2 at 0", false, true, true, {1, 1.0, 0.0}, adf1, nothing},
        {"arc, VOR 2 at 2", false, false, true, {1, 1.0, 2.0}, vor1, vor2},
        {"rose", true, false, false, {}, adf1, vor2},
        {"rose, selectors clicked", true, true, true, {}, adf1, vor2},
        {"rose, VOR 2 at 0.5", true, false, false, {1, 1.0, 0.5}, adf1, vor2},
        {"rose, no ADF, VOR 2 at 0", true, false, false, {1, 0.0, 0.0}, nothing, nothing},
        {"rose, no first VOR", true, false, false, {0, 1.0, 1.0}, adf1, vor2},
        {"arc, flags not a number", false, true, true, {1, notANumber, notANumber}, nothing, nothing},
        {"rose, flags not a number", true, false, false, {1, notANumber, notANumber}, nothing, nothing},
        {"arc, ADF right, flag not a number", false, false, false, {1, notANumber, 1.0}, vor1, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new display for each case keeps clicks and old texts of one case out of the next.
        PanelDisplay display(c.rose, c.leftAdf, c.rightVor2, c.sources);
        {
            SCOPED_TRACE("left panel");
            expectPanel(display, left, c.left);
        }
        {
            SCOPED_TRACE("right panel");
            expectPanel(display, right, c.right);
        }
        EXPECT_TRUE(display.panel.warnings().empty());
    }
}

// The second VOR's identifier is written from a flag above 0.0 on and hidden
// again below 1.0, in the same update.
TEST(SourcePanels, SecondVorBelowOneInArcModeWritesItsIdentifierHidden) {
    PanelDisplay display(false, false, true, {1, 1.0, 1.0});
    EXPECT_EQ(display.text(rightIdent), " GAI");
    // The new text makes the write visible: had the identifier been hidden without being written,
    // the old " GAI" would still be there.
    display.setText(vor2Ident, "NEW");
    display.set(vor2Flag, 0.5);
    display.settle();
    EXPECT_TRUE(display.hidden(rightIdent));
    EXPECT_EQ(display.text(rightIdent), " NEW");
    EXPECT_TRUE(display.hidden(rightDistance));
    // The label still returns picture 1, so the icons stay while the texts go.
    EXPECT_EQ(display.result(rightSourceLabel), 1.0);
}

TEST(SourcePanels, IdentifierColourFollowsTheSourceAtTheNextUpdate) {
    PanelDisplay display(false, false, false, {});
    EXPECT_EQ(display.colour(leftIdent), white);
    EXPECT_EQ(display.text(leftIdent), " TOU");
    // A click takes effect at the next frame without settling, because the selector is the
    // display's own state and the flags behind both sources are already in force. The colour has
    // to change together with the text, in both directions.
    display.clickLeftSelector();
    display.frame();
    EXPECT_EQ(display.colour(leftIdent), green);
    EXPECT_EQ(display.text(leftIdent), "  KB");
    display.clickLeftSelector();
    display.frame();
    EXPECT_EQ(display.colour(leftIdent), white);
    EXPECT_EQ(display.text(leftIdent), " TOU");

    EXPECT_EQ(display.colour(rightIdent), green);
    display.clickRightSelector();
    display.frame();
    EXPECT_EQ(display.colour(rightIdent), white);
    EXPECT_EQ(display.text(rightIdent), " GAI");
}

TEST(SourcePanels, AHiddenIdentifierKeepsItsTextAndColour) {
    // With the left selector on the ADF and the right one left alone, both panels show the same
    // source, so one flag hides both identifiers.
    PanelDisplay display(false, true, false, {});
    EXPECT_EQ(display.text(leftIdent), "  KB");
    display.set(adfFlag, 0.0);
    display.setInteger(vor1Flag, 0);
    display.settle();
    // Set only after the identifiers are hidden. That "  KB" remains shows that nothing is written
    // for a flag of zero, unlike the second VOR at 0.5 in arc mode.
    display.setText(adfIdent, "XY");
    display.frame();
    EXPECT_TRUE(display.hidden(leftIdent));
    EXPECT_TRUE(display.hidden(rightIdent));
    // A click to the first VOR, whose flag is zero too, changes nothing.
    display.clickLeftSelector();
    display.frame();
    EXPECT_TRUE(display.hidden(leftIdent));
    for (const std::size_t row : {leftIdent, rightIdent}) {
        EXPECT_EQ(display.text(row), "  KB") << "tree index " << row;
        EXPECT_EQ(display.colour(row), green) << "tree index " << row;
    }
}

// A shown identifier returns its text's whole value field, the text address
// in its first four bytes; a hidden one returns the value it was given.
TEST(SourcePanels, IdentifierResultIsTheShownTextsValue) {
    PanelDisplay display(false, false, false, {});
    // The result is a double only in type; its bytes are copied out, since a cast would convert
    // the number and not yield the address. The text read this way is the source's own, so it
    // lacks the padding of the readout: "TOU" and not " TOU".
    const auto textOf = [&](std::size_t row) {
        const double result = display.result(row);
        const char* text;
        std::memcpy(&text, &result, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(textOf(leftIdent), "TOU");
    EXPECT_EQ(textOf(rightIdent), "KB");
    display.clickLeftSelector();
    display.clickRightSelector();
    display.frame();
    EXPECT_EQ(textOf(leftIdent), "KB");
    EXPECT_EQ(textOf(rightIdent), "GAI");

    // Hidden, the ADF's identifier returns its first variable's value (the
    // first VOR's text), which the host passed it, not its own text's.
    display.set(adfFlag, 0.0);
    display.settle();
    ASSERT_TRUE(display.hidden(leftIdent));
    const auto* record =
        reinterpret_cast<const gauge::StringElement*>(display.panel.element(leftIdent).record);
    // The whole field is compared byte by byte, because it holds an address and not a number, and
    // as doubles two equal bit patterns can compare unequal.
    const double result = display.result(leftIdent);
    EXPECT_EQ(std::memcmp(&result,
                          reinterpret_cast<const unsigned char*>(&record->variables[0]) +
                              offsetof(gauge::ModuleVariable, value),
                          sizeof result),
              0);
    EXPECT_EQ(textOf(leftIdent), "TOU");
}

TEST(SourcePanels, DistanceZeroShowsNegativeOrNotANumberHides) {
    struct Case {
        double distance;
        const char* text;  // null: hidden, keeping the last text
    };
    // The test is for below zero, so -0.0 still shows, with the sign that printf gives it. 999.94
    // is rounded to one decimal, and "999.9 NM" fills the eight characters of the room exactly.
    const Case cases[] = {
        {0.0, "0.0 NM"}, {-0.1, nullptr}, {notANumber, nullptr}, {-0.0, "-0.0 NM"}, {999.94, "999.9 NM"}};
    for (const bool rose : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (rose ? "rose" : "arc") << ", distance " << c.distance);
            // The right selector is clicked so that the right panel shows the second VOR in arc
            // mode too. After this the readouts hold 12.5 and 88.8, the texts that a hidden
            // distance is expected to keep.
            PanelDisplay display(rose, false, true, {});
            display.set(vor1Distance, c.distance);
            display.set(vor2Distance, c.distance);
            display.frame();
            // In rose mode the left panel belongs to the ADF, which has no distance, so there is
            // nothing to compare.
            if (!rose) {
                EXPECT_EQ(display.shown(leftDistance), c.text != nullptr);
                EXPECT_EQ(display.text(leftDistance), c.text != nullptr ? c.text : "12.5 NM");
            }
            EXPECT_EQ(display.shown(rightDistance), c.text != nullptr);
            EXPECT_EQ(display.text(rightDistance), c.text != nullptr ? c.text : "88.8 NM");
            const double result = display.result(rightDistance);
            // The distance is returned as it came even when the readout is hidden. A value that is
            // not a number is unequal to itself, so that case needs its own test.
            EXPECT_TRUE(result == c.distance || (std::isnan(result) && std::isnan(c.distance)));
        }
    }
}

}  // namespace
