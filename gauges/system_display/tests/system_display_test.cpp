// The system display loaded by our host as the simulator loads it: the page
// table, the page state that gates the spoiler arrows, the door page's own
// look-up and the records the host reads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "flag_watch.h"
#include "gauge_under_test.h"
#include "host/loaded_module/module_image.h"
#include "host/module_file/host_error.h"
#include "host/panel/panel.h"
#include "panel_inspection.h"

namespace {

enum Element : std::size_t { background, wheelPage, spoilerArrows, cruisePage, doorPage };
enum class Page { wheel, door, cruise, none };

const char* pageName(Page page) {
    switch (page) {
        case Page::wheel:
            return "wheel";
        case Page::door:
            return "door";
        case Page::cruise:
            return "cruise";
        default:
            return "none";
    }
}

// An altitude in metres (token 73) that, with the ground at elevation 0,
// gives exactly `height` feet above the ground.
double altitudeFor(double height) {
    const double wanted = height + 9;
    double altitude = wanted / 3.280843;
    for (int step = 0; step < 8 && altitude * 3.280843 != wanted; ++step)
        altitude = std::nextafter(altitude, altitude * 3.280843 < wanted ? INFINITY : -INFINITY);
    EXPECT_EQ(altitude * 3.280843, wanted) << "no altitude gives a height of exactly " << height;
    return altitude;
}

struct Display : gauge_test::GaugeUnderTest {
    Display() : GaugeUnderTest(MODULE_SYSTEM_DISPLAY) {}

    // Registered variables reach the wheel page's callback one update late,
    // so a setting is steady after its second update.
    void set(double height, double gear, double a = 1, double b = 1, double spoilers = 0) {
        auto& values = panel.variables();
        values.setDouble(2, 0);
        values.setDouble(73, altitudeFor(height));
        values.setDouble(333, gear);
        values.setDouble(136, a);
        values.setDouble(171, b);
        values.setDouble(325, spoilers);
        panel.runFrame();
        panel.runFrame();
    }

    // The raw tokens: altitude in metres, ground elevation in 1/256 metre.
    void place(double altitude, double elevation, double gear) {
        auto& values = panel.variables();
        values.setDouble(73, altitude);
        values.setDouble(2, elevation);
        values.setDouble(333, gear);
        values.setDouble(136, 1);
        values.setDouble(171, 1);
        panel.runFrame();
        panel.runFrame();
    }

    Page page() const {
        std::vector<Page> shown;
        if (!panel.element(wheelPage).hidden()) shown.push_back(Page::wheel);
        if (!panel.element(cruisePage).hidden()) shown.push_back(Page::cruise);
        if (!panel.element(doorPage).hidden() && panel.element(doorPage).shownPicture())
            shown.push_back(Page::door);
        EXPECT_LE(shown.size(), 1u) << "more than one page shows";
        return shown.empty() ? Page::none : shown[0];
    }
    double wheelPicture() const { return panel.element(wheelPage).result(); }
    bool arrows() const { return shownPicture(spoilerArrows) != -1; }
};

struct PageCase {
    double height;
    double gear;
    double a;
    double b;
    Page page;
    double wheelPicture;
};

TEST(PageTable, EachRowAndItsBounds) {
    const PageCase cases[] = {
        // row 1: low height, gear up
        {500, 0, 1, 1, Page::wheel, 0},
        {0.5, 0.999, 1, 1, Page::wheel, 0},
        {799.5, -5, 1, 1, Page::wheel, 0},
        // the low-height window is strict at both ends
        {800, 0, 1, 1, Page::cruise, -1},
        {0, 0, 1, 1, Page::cruise, -1},
        {-100, 0, 1, 1, Page::cruise, -1},
        // row 2: low height with both door values at zero
        {500, 16383, 0, 0, Page::door, -1},
        {500, 1, 0, 0, Page::door, -1},
        {500, 16383, 1, 0, Page::wheel, 6},
        {500, 16383, 0, 1, Page::wheel, 6},
        {2000, 16383, 0, 0, Page::wheel, 6},
        // a gear value of exactly 1 does not satisfy row 1
        {500, 1, 1, 1, Page::wheel, 0},
        // rows 3 to 9, and the bounds between them
        {2000, 0.5, 1, 1, Page::wheel, 0},
        {2000, 999.5, 1, 1, Page::wheel, 0},
        {2000, 1000.5, 1, 1, Page::wheel, 1},
        {2000, 2999.5, 1, 1, Page::wheel, 1},
        {2000, 3000.5, 1, 1, Page::wheel, 2},
        {2000, 5999.5, 1, 1, Page::wheel, 2},
        {2000, 6000.5, 1, 1, Page::wheel, 3},
        {2000, 8999.5, 1, 1, Page::wheel, 3},
        {2000, 9000.5, 1, 1, Page::wheel, 4},
        {2000, 11999.5, 1, 1, Page::wheel, 4},
        {2000, 12000.5, 1, 1, Page::wheel, 5},
        {2000, 16379, 1, 1, Page::wheel, 5},
        {2000, 16380.5, 1, 1, Page::wheel, 6},
        {2000, 16381, 1, 1, Page::wheel, 6},
        {-50, 16383, 1, 1, Page::wheel, 6},
        // row 10
        {2000, 0, 1, 1, Page::cruise, -1},
        {2000, -1, 0, 0, Page::cruise, -1},
    };
    for (const PageCase& c : cases) {
        Display display;
        display.set(c.height, c.gear, c.a, c.b);
        EXPECT_EQ(display.page(), c.page) << "h " << c.height << " g " << c.gear << " a " << c.a << " b "
                                          << c.b << ": shows " << pageName(display.page());
        EXPECT_EQ(display.wheelPicture(), c.wheelPicture) << "h " << c.height << " g " << c.gear;
    }
}

// A gear value exactly on a bound between two rows shows the picture of the
// row above it, as a value just beyond the bound does.
TEST(PageTable, ExactGearBoundsShowThePictureAbove) {
    const std::pair<double, double> bounds[] = {{1000, 1}, {3000, 2},  {6000, 3},
                                                {9000, 4}, {12000, 5}, {16380, 6}};
    for (const auto& [gear, picture] : bounds) {
        Display display;
        display.set(2000, gear);
        EXPECT_EQ(display.page(), Page::wheel) << gear;
        EXPECT_EQ(display.wheelPicture(), picture) << gear;
    }
}

// A gear value that meets no row keeps the page and picture of the
// previous update; before any other update, that is the cruise page.
TEST(PageTable, GearValueThatMeetsNoRowKeepsThePreviousPage) {
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    {
        Display display;
        display.set(2000, 7000);
        ASSERT_EQ(display.wheelPicture(), 3);
        display.set(2000, notANumber);
        EXPECT_EQ(display.page(), Page::wheel);
        EXPECT_EQ(display.wheelPicture(), 3);
        display.set(2000, 0);
        display.set(2000, notANumber);
        EXPECT_EQ(display.page(), Page::cruise);
    }
    // A module loaded afresh starts from the cruise page.
    Display fresh;
    fresh.set(2000, notANumber);
    EXPECT_EQ(fresh.page(), Page::cruise);
    EXPECT_EQ(fresh.wheelPicture(), -1);
}

// The height as the display computes it, in feet above the ground.
double heightOf(double altitude, double elevation) {
    return (altitude * 3.280843 - elevation * 0.012815792) - 9;
}

// A ground elevation that, under `altitude`, gives a height as near `height`
// as the doubles allow: exactly it at the bounds 0 and 800.
double elevationFor(double altitude, double height) {
    double elevation = (altitude * 3.280843 - 9 - height) / 0.012815792;
    for (int step = 0; step < 64 && heightOf(altitude, elevation) != height; ++step)
        elevation = std::nextafter(elevation, heightOf(altitude, elevation) > height ? -INFINITY : INFINITY);
    return elevation;
}

// Only the ground elevation moves the height, across both ends of the
// low-height window, with the gear up: inside, the wheel page (row 1),
// outside, the cruise page (row 10). Heights a hundredth of a foot from the
// bounds tell the elevation's factor and sign from near misses.
TEST(PageTable, GroundElevationMovesTheHeightAcrossTheWindow) {
    struct Case {
        double altitude;
        double height;
        Page page;
    };
    const Case cases[] = {
        {500, -0.01, Page::cruise},  {500, 0, Page::cruise},       {500, 0.01, Page::wheel},
        {500, 400, Page::wheel},     {500, 799.99, Page::wheel},   {500, 800, Page::cruise},
        {500, 800.01, Page::cruise}, {500, 3000, Page::cruise},    {0, 0.01, Page::wheel},
        {0, -0.01, Page::cruise},    {0, 799.99, Page::wheel},     {0, 800.01, Page::cruise},
        {-20, 400, Page::wheel},     {2500, 800.01, Page::cruise}, {2500, 799.99, Page::wheel},
    };
    for (const Case& c : cases) {
        const double elevation = elevationFor(c.altitude, c.height);
        const double height = heightOf(c.altitude, elevation);
        SCOPED_TRACE(testing::Message() << "altitude " << c.altitude << " m, elevation " << elevation
                                        << ", height " << height << " ft");
        if (c.height == 0 || c.height == 800)
            ASSERT_EQ(height, c.height);
        else
            ASSERT_NEAR(height, c.height, 1e-6);
        Display display;
        display.place(c.altitude, elevation, 0);
        EXPECT_EQ(display.page(), c.page) << pageName(display.page());
        EXPECT_EQ(display.wheelPicture(), c.page == Page::wheel ? 0 : -1);
    }
}

// The page selection reads the height from registered variables, which the
// update routine refreshes after the callbacks: a new altitude or a new
// ground elevation shows at the second update, not the first.
TEST(PageTable, HeightIsSeenOneUpdateLate) {
    const double altitude = 500;
    const double low = elevationFor(altitude, 400);
    struct Change {
        const char* what;
        int token;
        double before;
        double after;
    };
    const Change changes[] = {
        {"altitude", 73, altitude + 1000, altitude},
        {"ground elevation", 2, 0, low},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Display display;
        display.place(altitude, low, 0);
        display.panel.variables().setDouble(change.token, change.before);
        display.panel.runFrame();
        display.panel.runFrame();
        ASSERT_EQ(display.page(), Page::cruise);

        display.panel.variables().setDouble(change.token, change.after);
        display.panel.update();
        EXPECT_EQ(display.page(), Page::cruise) << "the first update still sees the old height";
        display.panel.update();
        EXPECT_EQ(display.page(), Page::wheel);
        EXPECT_EQ(display.wheelPicture(), 0);
    }
}

// The page selection switches pages through the Hidden bit alone; the
// background and the spoiler arrows are never hidden.
TEST(PageTable, ImageFlagsBesideHiddenStayAsStoredThroughPageChanges) {
    Display display;
    inspection::FlagWatch watch(display.panel);
    struct Step {
        double height, gear, a, b;
    };
    const Step steps[] = {{500, 0, 1, 1},     {2000, 0, 1, 1},    {500, 16383, 0, 0}, {2000, 7000, 1, 1},
                          {500, 16383, 0, 0}, {-10, 16383, 1, 1}, {2000, 0, 0, 0},    {500, 0, 1, 1}};
    for (const Step& step : steps) {
        display.set(step.height, step.gear, step.a, step.b, 16001);
        watch.look("h " + std::to_string(step.height) + " g " + std::to_string(step.gear));
    }
    EXPECT_EQ(watch.toggled(), (std::vector<std::size_t>{wheelPage, cruisePage, doorPage}));
    EXPECT_EQ(watch.changes(), std::vector<std::string>{});
}

struct ArrowCase {
    double spoilers;
    double a;
    double b;
    bool shown;
};

// With pageState 2 (entered through row 3), the arrows need the spoilers
// above 16000 and both values above 0.
TEST(SpoilerArrows, TheirFourConditions) {
    const ArrowCase cases[] = {
        {16001, 1, 1, true},  {16000, 1, 1, false},  {16001, 0, 1, false},
        {16001, 1, 0, false}, {16001, -1, 1, false}, {30000, 0.5, 2, true},
    };
    for (const ArrowCase& c : cases) {
        Display display;
        display.set(2000, 500, c.a, c.b, c.spoilers);
        ASSERT_EQ(display.wheelPicture(), 0);
        EXPECT_EQ(display.arrows(), c.shown) << c.spoilers << " " << c.a << " " << c.b;
    }
}

TEST(SpoilerArrows, PageStateAcrossUpdates) {
    Display display;
    // Right after loading, gear down on the ground: the page state is still 0.
    display.set(-10, 16383, 1, 1, 16001);
    EXPECT_EQ(display.wheelPicture(), 6);
    EXPECT_FALSE(display.arrows());
    // Gear seen in transit (row 3): state 2, which the next rows keep.
    display.set(2000, 500, 1, 1, 16001);
    EXPECT_TRUE(display.arrows());
    display.set(2000, 2000, 1, 1, 16001);
    EXPECT_EQ(display.wheelPicture(), 1);
    EXPECT_TRUE(display.arrows());
    display.set(-10, 16383, 1, 1, 16001);
    EXPECT_TRUE(display.arrows());
    // The cruise page (row 10) sets it back to 0.
    display.set(2000, 0, 1, 1, 16001);
    EXPECT_FALSE(display.arrows());
    display.set(-10, 16383, 1, 1, 16001);
    EXPECT_FALSE(display.arrows());
    // Low height with the gear up (row 1): state 1.
    display.set(500, 0, 1, 1, 16001);
    EXPECT_TRUE(display.arrows());
    display.set(-10, 16383, 1, 1, 16001);
    EXPECT_TRUE(display.arrows());
    // The door page (row 2) leaves the state alone.
    display.set(500, 16383, 0, 0, 16001);
    EXPECT_EQ(display.page(), Page::door);
    display.set(-10, 16383, 1, 1, 16001);
    EXPECT_TRUE(display.arrows());
}

// The door page looks both values up itself: it answers in the very update
// in which they change, while the page selection sees them one update later.
TEST(DoorPage, LooksItsValuesUpItself) {
    Display display;
    display.set(500, 16383, 1, 1);
    ASSERT_EQ(display.page(), Page::wheel);
    EXPECT_EQ(display.panel.element(doorPage).result(), -1);
    display.panel.variables().setDouble(136, 0);
    display.panel.variables().setDouble(171, 0);
    display.panel.update();
    EXPECT_EQ(display.panel.element(doorPage).result(), 1);
    EXPECT_TRUE(display.panel.element(doorPage).hidden());
    display.panel.update();
    EXPECT_EQ(display.page(), Page::door);
}

// From the door page, a frame in which only one of the two values leaves 0:
// the selection, a frame late, still shows the door page, but its own
// look-up already finds one value off 0, so no page shows in that frame.
TEST(DoorPage, OneValueOffZeroBlanksItInTheSameFrame) {
    for (const int token : {136, 171}) {
        SCOPED_TRACE(token);
        Display display;
        display.set(500, 16383, 0, 0);
        ASSERT_EQ(display.page(), Page::door);
        display.panel.variables().setDouble(token, 1);
        display.panel.runFrame();
        EXPECT_FALSE(display.panel.element(doorPage).hidden());
        EXPECT_EQ(display.panel.element(doorPage).result(), -1);
        EXPECT_EQ(display.page(), Page::none);
        display.panel.runFrame();
        EXPECT_EQ(display.page(), Page::wheel);
    }
}

TEST(Records, GaugeHeaderTreeAndVariables) {
    host::Panel panel(MODULE_SYSTEM_DISPLAY);
    panel.install();
    EXPECT_EQ(panel.gaugeName(), "Ostrel");
    EXPECT_EQ(panel.header().nominalWidth, 100);
    struct Expected {
        int kind, resourceId, x, y;
        std::uint32_t flags;
        bool failureRecord;
        int token, imageCount;
    };
    const Expected tree[] = {
        {0, 255, 0, 0, 0x15, true, 0, 0},      {4, 4096, 0, 0, 0x17, true, 333, 7},
        {4, 4368, 0, 126, 0x17, true, 325, 1}, {0, 4352, 0, 0, 0x7, false, 0, 0},
        {4, 4400, 0, 0, 0x7, true, 0, 1},
    };
    ASSERT_EQ(panel.elements().size(), std::size(tree));
    for (std::size_t i = 0; i < std::size(tree); ++i) {
        const auto& record = *panel.element(i).record;
        EXPECT_EQ(record.kind, tree[i].kind) << i;
        EXPECT_EQ(record.resourceId, tree[i].resourceId) << i;
        EXPECT_EQ(record.positionX, tree[i].x) << i;
        EXPECT_EQ(record.positionY, tree[i].y) << i;
        EXPECT_EQ(record.imageFlags, tree[i].flags) << i;
        EXPECT_EQ(record.failureRecord != nullptr, tree[i].failureRecord) << i;
        if (record.failureRecord != nullptr) {
            EXPECT_EQ(record.failureRecord[0].key, 1);
            EXPECT_EQ(record.failureRecord[0].action, 2);
            EXPECT_EQ(record.failureRecord[1].key, 0);
            EXPECT_EQ(record.failureRecord[1].action, 0);
        }
        if (record.kind == gauge::iconKind) {
            const auto& icon = reinterpret_cast<const gauge::IconElement&>(record);
            EXPECT_EQ(icon.variable.token, tree[i].token) << i;
            EXPECT_EQ(icon.imageCount, tree[i].imageCount) << i;
        }
    }
    // No variable is bound at install; the mouse list has no child area.
    for (const auto& call : panel.calls()) EXPECT_NE(call.operation, host::Operation::initializeVariable);
    const auto* areas = inspection::installedMouseAreas(panel);
    ASSERT_NE(areas, nullptr);
    EXPECT_EQ(areas[0].type, 1);
    EXPECT_EQ(areas[0].helpIdentifier, 0u);
    EXPECT_EQ(areas[1].type, 3);
    EXPECT_EQ(areas[2].type, 0);

    panel.clearCalls();
    panel.initialize();
    EXPECT_EQ(inspection::tokensPassedTo(panel, host::Operation::initializeVariable),
              (std::vector{2, 73, 136, 171}));

    panel.clearCalls();
    panel.update();
    // The door page's own look-ups inside the update, then the refresh.
    EXPECT_EQ(inspection::tokensPassedTo(panel, host::Operation::lookupVariable),
              (std::vector{136, 171, 2, 73, 136, 171}));
}

// The engine page is defined with its picture but no list reaches it: the
// host never sets it up or calls it, and the display behaves as without it.
TEST(Records, EnginePageIsHeldButNeverReached) {
    host::Panel panel(MODULE_SYSTEM_DISPLAY);
    panel.start();
    panel.variables().setDouble(60, 1);
    panel.runFrame();
    for (const auto& element : panel.elements()) EXPECT_NE(element.resourceId(), 4384);
    std::set<int> expected = inspection::bitmapsTheTreeUses(panel);
    expected.insert(4384);
    EXPECT_EQ(inspection::bitmapsTheModuleHolds(panel), expected);
    EXPECT_EQ(expected.size(), 12u);
}

// Whether the element record at `at` is an icon whose next list is `list`.
// Read as the module's own memory, with no sanitizer's checks: the scan
// below passes over what a sanitizer keeps between the module's records.
__attribute__((no_sanitize("address"))) bool iconWithNextList(std::uintptr_t at,
                                                              gauge::ElementHeader* const* list) {
    const auto* header = reinterpret_cast<const gauge::ElementHeader*>(at);
    return header->nextList == list && header->kind == gauge::iconKind;
}

// The engine page's record, which no list the host walks names: the element
// whose next list is the background's (the wheel page icon) in the
// module's writable records, as the module itself lies in memory.
gauge::IconElement* enginePageRecord(const host::Panel& panel) {
    const gauge::ElementHeader& root = *panel.element(background).record;
    gauge::IconElement* found = nullptr;
    const host::ModuleImage image = host::loadedImageOf(panel.resourceHandle());
    for (const host::ImageRange& range : image.ranges()) {
        if (!range.writable) continue;
        for (std::uintptr_t at = (range.begin + 3) / 4 * 4; at + sizeof(gauge::IconElement) <= range.end;
             at += 4) {
            if (at == reinterpret_cast<std::uintptr_t>(&root) || !iconWithNextList(at, root.nextList))
                continue;
            EXPECT_EQ(found, nullptr) << "a second element besides the background names its next list";
            found = reinterpret_cast<gauge::IconElement*>(at);
        }
    }
    return found;
}

// The engine page's record as the module defines it, and its callback
// called as a host would call it if the tree linked the page: above 0 its
// variable sets the module's flag and shows the picture, otherwise clears
// the flag and shows none.
TEST(EnginePage, ItsRecordAndCallback) {
    Display display;
    gauge::IconElement* engine = enginePageRecord(display.panel);
    ASSERT_NE(engine, nullptr);
    const gauge::ElementHeader& root = *display.panel.element(background).record;
    EXPECT_EQ(engine->header.resourceId, 4384);
    EXPECT_EQ(engine->header.positionX, 0);
    EXPECT_EQ(engine->header.positionY, 0);
    EXPECT_EQ(engine->header.imageFlags, 0x7u);
    EXPECT_EQ(engine->header.failureRecord, root.failureRecord);
    EXPECT_EQ(engine->variable.token, 60);
    EXPECT_EQ(engine->imageCount, 1);
    ASSERT_NE(engine->callback, nullptr);
    const struct {
        double value;
        double result;
    } cases[] = {{1, 1},
                 {1e-300, 1},
                 {16383, 1},
                 {0, -1},
                 {-0.0, -1},
                 {-1, -1},
                 {std::numeric_limits<double>::quiet_NaN(), -1}};
    for (const auto& c : cases) {
        engine->variable.value = c.value;
        EXPECT_EQ(engine->callback(&engine->variable), c.result) << c.value;
    }
}

// The flag the engine page's callback sets takes two rows of the page table
// over: at low height with the gear up the wheel page (row 1) gives way to
// the rows after it, and with the gear down the door page shows in place of
// wheel picture 6 (row 9), leaving the page state. Cleared again, the table
// is as before.
TEST(EnginePage, ItsFlagInThePageTable) {
    Display display;
    gauge::IconElement* engine = enginePageRecord(display.panel);
    ASSERT_NE(engine, nullptr);
    const auto setFlag = [&](double value) {
        engine->variable.value = value;
        engine->callback(&engine->variable);
    };
    // The page state 2 (row 3) lets the arrows show through what follows.
    display.set(2000, 500, 1, 1, 16001);
    ASSERT_TRUE(display.arrows());

    setFlag(1);
    for (const double gear : {16383.0, 16380.5, 30000.0}) {
        // The door page's Hidden bit is clear, the others set; its picture
        // shows only with both door values at 0 (its own callback).
        display.set(2000, gear, 1, 1, 16001);
        EXPECT_TRUE(display.panel.element(wheelPage).hidden()) << gear;
        EXPECT_TRUE(display.panel.element(cruisePage).hidden()) << gear;
        EXPECT_FALSE(display.panel.element(doorPage).hidden()) << gear;
        EXPECT_EQ(display.wheelPicture(), -1) << gear;
        EXPECT_TRUE(display.arrows()) << "the page state stays 2 at " << gear;
        display.set(2000, gear, 0, 0, 16001);
        EXPECT_EQ(display.page(), Page::door) << gear;
    }
    display.set(2000, 16379, 1, 1, 16001);
    EXPECT_EQ(display.page(), Page::wheel);
    EXPECT_EQ(display.wheelPicture(), 5);
    // Row 1 no longer holds: gear 0 meets row 10, the cruise page; gear 0.5 row 3.
    display.set(500, 0, 1, 1, 16001);
    EXPECT_EQ(display.page(), Page::cruise);
    EXPECT_EQ(display.wheelPicture(), -1);
    EXPECT_FALSE(display.arrows());
    display.set(500, 0.5, 1, 1, 16001);
    EXPECT_EQ(display.page(), Page::wheel);
    EXPECT_EQ(display.wheelPicture(), 0);
    EXPECT_TRUE(display.arrows());

    setFlag(0);
    display.set(2000, 16383, 1, 1, 16001);
    EXPECT_EQ(display.page(), Page::wheel);
    EXPECT_EQ(display.wheelPicture(), 6);
    display.set(2000, 0, 1, 1, 16001);  // the page state back to 0
    display.set(500, 0, 1, 1, 16001);
    EXPECT_EQ(display.page(), Page::wheel);
    EXPECT_EQ(display.wheelPicture(), 0);
    EXPECT_TRUE(display.arrows()) << "row 1 sets the page state to 1";
}

}  // namespace
