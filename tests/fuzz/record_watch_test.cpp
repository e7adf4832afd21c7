// The gauge modules' fuzz target trusts RecordWatch to tell a module's
// writes into records it may not write from the host's own writes: here the
// test plays the careless module on the fixture's records.
#include "record_watch.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using fixture::Started;

struct Watched : Started {
    // The base is built before the member, so the panel is ready when the watch reads its elements
    // and its log. Clearing that log any earlier would leave the registered variables unwatched.
    Watched() : watch(panel) {}
    // A frame with new values for every token the fixture reads, and a click.
    void frame(double value) {
        // This has to precede the click and the frame, since it clears the log from which their
        // look-ups and updates are counted.
        watch.begin(panel);
        for (const int token : {2, 65, 66, 67, 68, 69, 70, 81, 86}) panel.variables().setDouble(token, value);
        panel.variables().setInteger(42, static_cast<int>(value));
        panel.variables().setText(47, "ID");
        panel.click(35, 5);
        panel.runFrame();
    }
    std::vector<std::string> problems() { return watch.problems(panel); }
    // Gives the panel's own record, not a copy, so a test's write lands in the memory that the
    // watch compares.
    gauge::ElementHeader& record(fixture::Element element) { return *panel.element(element).record; }
    fuzz::RecordWatch watch;
};

TEST(RecordWatch, TakesTheTokensOfTheTreeAndTheRegisteredVariables) {
    Watched watched;
    // The list is sorted and free of duplicates, and holds the same eleven tokens that `frame`
    // sets.
    EXPECT_EQ(watched.watch.tokens(), (std::vector<std::int32_t>{2, 42, 47, 65, 66, 67, 68, 69, 70, 81, 86}));
}

TEST(RecordWatch, TheHostsOwnWritesAndHiddenAreNoProblem) {
    Watched watched;
    for (const double value : {1.0, 2.0, 2.0, -1.0, 7.0}) {  // the icon hides the needle at 2
        // One watch serves all five frames, so this also checks that `begin` takes the values
        // afresh each time.
        watched.frame(value);
        EXPECT_EQ(watched.problems(), std::vector<std::string>{}) << value;
    }
    // A stretch in which the host writes nothing, and one with two look-ups.
    watched.watch.begin(watched.panel);
    // With no write counted, value and previous must both still be what `begin` noted.
    EXPECT_EQ(watched.problems(), std::vector<std::string>{});
    watched.watch.begin(watched.panel);
    watched.panel.update();
    watched.panel.update();
    // After two refreshes an element's value and previous value must both equal the store's, such
    // as the 7.0 of the last frame.
    EXPECT_EQ(watched.problems(), std::vector<std::string>{});
}

TEST(RecordWatch, ReportsEachWriteWhereTheModuleMayNotWrite) {
    using Write = void (*)(Watched&);
    const struct {
        const char* what;
        Write write;
        const char* problem;
    } cases[] = {
        {"an image flag", [](Watched& w) { w.record(fixture::selector).imageFlags |= 0x10; },
         "element 3 (icon, resource 300): image flags other than Hidden changed from 0x4 to 0x14"},
        {"a header's host word", [](Watched& w) { w.record(fixture::pointer).hostWord = 1; },
         "element 2 (needle, resource 200): the host's words at byte 36 were written"},
        {"a header's two host words", [](Watched& w) { w.record(fixture::card).hostWords[1] = 1; },
         "element 6 (sprite, resource 400): the host's words at byte 16 were written"},
        {"the root's host record",
         [](Watched& w) {
             // Writing 0 shows up just because the host has put something other than 0 there; a
             // write that leaves the bytes equal goes unnoticed.
             reinterpret_cast<gauge::StaticImageElement&>(w.record(fixture::background)).hostWords[0] = 0;
         },
         "element 1 (static image, resource 100): the host's words at byte 60 were written"},
        {"a text buffer's address",
         [](Watched& w) { ++reinterpret_cast<gauge::StringElement&>(w.record(fixture::readout)).textBuffer; },
         "element 4 (string, resource -1): the host's words at byte 184 were written"},
        {"a needle's host words",
         [](Watched& w) {
             // Index 27 is the last four-byte word of the 112-byte span, so this tests its far
             // end; the message names the byte where the span starts.
             reinterpret_cast<gauge::NeedleElement&>(w.record(fixture::echo)).hostWords[27] = 1;
         },
         "element 9 (needle, resource 800): the host's words at byte 112 were written"},
        {"an element's value",
         [](Watched& w) {
             reinterpret_cast<gauge::IconElement&>(w.record(fixture::selector)).variable.value = 9;
         },
         "the variable at byte 60 of element 3 (icon, resource 300): the value was written"},
        {"an element's previous value",
         [](Watched& w) {
             reinterpret_cast<gauge::SpriteElement&>(w.record(fixture::card))
                 .rotation.variable.previousValue = 9;
         },
         "the variable at byte 140 of element 6 (sprite, resource 400): the previous value was written"},
        {"a registered variable's type",
         [](Watched& w) {
             // Finds the record through the look-ups that the frame left in the log, so it depends
             // on `frame` having run first.
             auto* bound = inspection::variablesPassedTo(w.panel, host::Operation::lookupVariable).front();
             bound->type = 7;
         },
         "registered variable 2 (token 86): the host's word or type was written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own fixture, because changed flags and host words would be reported
        // again in the cases after it.
        Watched watched;
        watched.frame(3.0);
        // The write follows the frame, so no later host write can cover it, and comparing the
        // whole list shows that it raises one problem and no more.
        c.write(watched);
        EXPECT_EQ(watched.problems(), std::vector<std::string>{c.problem});
    }
}

}  // namespace
