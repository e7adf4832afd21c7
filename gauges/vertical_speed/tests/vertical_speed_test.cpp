// The vertical speed scale loaded by our host as the simulator loads it:
// the pointer bands, the readouts and the records the host reads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "flag_watch.h"
#include "gauge_under_test.h"
#include "host/module_file/host_error.h"
#include "host/panel/panel.h"
#include "panel_inspection.h"

namespace {

// Tree order of the scale's elements.
enum Element : std::size_t {
    background,
    // The lower pointer comes first. The numbers index the host's element list, so the order has
    // to match the tree checked in GaugeHeaderTreeAndMouseList.
    lowerPointer,
    upperPointer,
    upperGreen,
    upperAmber,
    lowerGreen,
    lowerAmber
};

// One unit is 60 / 0.3048 / 256 = 0.76895 ft/min, which makes 1 ft/min about 1.3005 units.
constexpr double unitsPerFeetPerMinute = 1.0 / 0.7689468503937007;

// A token 65 value (1/256 m/s) that converts to exactly `fpm` whole feet per minute.
double valueFor(int fpm) { return (fpm + (fpm < 0 ? -0.5 : 0.5)) * unitsPerFeetPerMinute; }

struct Scale : gauge_test::GaugeUnderTest {
    Scale() : GaugeUnderTest(MODULE_VERTICAL_SPEED) {}
    void show(double value) {
        set(65, value);
        frame();
    }
    // A pointer's picture number, as its callback gives it.
    int picture(Element e) const { return static_cast<int>(result(e)); }
};

// The band table: picture, lowest and highest rate in ft/min.
struct Band {
    int picture;
    int lowest;
    int highest;
};
// A copy of the limits in pointer_bands.h, so a change there has to be made here too. The last
// row's 20,000 is only a rate to try; the gauge has no upper limit there.
const Band bands[] = {
    {2, 10, 165},      {3, 166, 249},    {4, 250, 332},    {5, 333, 416},    {6, 417, 499},
    {7, 500, 582},     {8, 583, 665},    {9, 666, 749},    {10, 750, 832},   {11, 833, 915},
    {12, 916, 999},    {13, 1000, 1165}, {14, 1166, 1332}, {15, 1333, 1499}, {16, 1500, 1665},
    {17, 1666, 1832},  {18, 1833, 1999}, {19, 2000, 2165}, {20, 2166, 2332}, {21, 2333, 2499},
    {22, 2500, 2665},  {23, 2666, 2832}, {24, 2833, 2999}, {25, 3000, 3099}, {26, 3100, 5999},
    {27, 6000, 20000},  // exactly 6,000 already shows the amber pointer
};

TEST(PointerBands, BothBoundsOfEveryBandInBothHalves) {
    Scale scale;
    for (const Band& band : bands) {
        for (const int rate : {band.lowest, band.highest}) {
            // Neighbouring bands leave no whole rate between them: 165 must still give picture 2
            // and 166 already picture 3, while the other half stays on picture 0.
            scale.show(valueFor(rate));
            EXPECT_EQ(scale.picture(upperPointer), band.picture) << "climb " << rate;
            EXPECT_EQ(scale.picture(lowerPointer), 0) << "climb " << rate;
            scale.show(valueFor(-rate));
            EXPECT_EQ(scale.picture(lowerPointer), band.picture) << "descent " << rate;
            EXPECT_EQ(scale.picture(upperPointer), 0) << "descent " << rate;
        }
    }
}

TEST(PointerBands, SignRulesNearZero) {
    struct Case {
        int fpm;
        int upper;
        int lower;
    };
    // The halves are not symmetric. The upper one keeps the zero mark from -9 to 9 and drops it at
    // -10; the lower one has it from -9 to -1 only and shows no pointer from 0 up.
    const Case cases[] = {{-11, 0, 2}, {-10, 0, 2}, {-9, 1, 1}, {-5, 1, 1}, {-1, 1, 1},
                          {0, 1, 0},   {5, 1, 0},   {9, 1, 0},  {10, 2, 0}, {11, 2, 0}};
    Scale scale;
    for (const Case& c : cases) {
        scale.show(valueFor(c.fpm));
        EXPECT_EQ(scale.picture(upperPointer), c.upper) << c.fpm;
        EXPECT_EQ(scale.picture(lowerPointer), c.lower) << c.fpm;
    }
    // valueFor(0) is half a foot per minute, so an exact zero needs its own check.
    scale.show(0.0);
    EXPECT_EQ(scale.picture(upperPointer), 1);
    EXPECT_EQ(scale.picture(lowerPointer), 0);
}

// Truncation toward zero: just below a bound stays in the band below it.
TEST(PointerBands, FractionsTruncateTowardZero) {
    Scale scale;
    // Rounding would make this 166 and picture 3.
    scale.show(165.999 * unitsPerFeetPerMinute);
    EXPECT_EQ(scale.picture(upperPointer), 2);
    // Truncates to -9, the zero mark; rounding down would give -10 and picture 2.
    scale.show(-9.999 * unitsPerFeetPerMinute);
    EXPECT_EQ(scale.picture(lowerPointer), 1);
    scale.show(5999.9 * unitsPerFeetPerMinute);
    EXPECT_EQ(scale.picture(upperPointer), 26);
}

struct ReadoutCase {
    int fpm;
    const char* upperGreenText;  // null: hidden
    const char* upperAmberText;
    const char* lowerGreenText;
    const char* lowerAmberText;
    // What the callbacks return, which does not depend on whether the readout is hidden.
    double results[4];  // upper green, upper amber, lower green, lower amber
};

TEST(Readouts, ShowTheRateInHundredsInTheirRanges) {
    // Hundreds are truncated, so 3,099 gives 30 and stays hidden and 5,999 gives 59 and stays
    // green. The cap of 99 touches only the amber readout of the direction flown: at 12,000 the
    // green one returns 120 and both lower ones -120.
    const ReadoutCase cases[] = {
        {0, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0}},
        {2000, nullptr, nullptr, nullptr, nullptr, {20, 20, -20, -20}},
        {3099, nullptr, nullptr, nullptr, nullptr, {30, 30, -30, -30}},
        {3100, "31", nullptr, nullptr, nullptr, {31, 31, -31, -31}},
        {5999, "59", nullptr, nullptr, nullptr, {59, 59, -59, -59}},
        {6000, nullptr, "60", nullptr, nullptr, {60, 60, -60, -60}},
        {6001, nullptr, "60", nullptr, nullptr, {60, 60, -60, -60}},
        {9900, nullptr, "99", nullptr, nullptr, {99, 99, -99, -99}},
        {12000, nullptr, "99", nullptr, nullptr, {120, 99, -120, -120}},
        {-3100, nullptr, nullptr, "31", nullptr, {-31, -31, 31, 31}},
        {-7000, nullptr, nullptr, nullptr, "70", {-70, -70, 70, 70}},
        {-15000, nullptr, nullptr, nullptr, "99", {-150, -150, 150, 99}},
    };
    // One scale goes through all cases, so each also has to clear what the case before it showed.
    Scale scale;
    for (const ReadoutCase& c : cases) {
        scale.show(valueFor(c.fpm));
        const Element readouts[] = {upperGreen, upperAmber, lowerGreen, lowerAmber};
        const char* texts[] = {c.upperGreenText, c.upperAmberText, c.lowerGreenText, c.lowerAmberText};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(scale.hidden(readouts[i]), texts[i] == nullptr) << c.fpm << " readout " << i;
            if (texts[i] != nullptr) {
                EXPECT_EQ(scale.text(readouts[i]), texts[i]) << c.fpm << " readout " << i;
            }
            EXPECT_EQ(scale.panel.element(readouts[i]).result(), c.results[i]) << c.fpm << " readout " << i;
        }
    }
}

TEST(Readouts, HiddenReadoutKeepsItsTextUntilShownAgain) {
    Scale scale;
    scale.show(valueFor(4000));
    EXPECT_EQ(scale.text(upperGreen), "40");
    scale.show(valueFor(1000));
    EXPECT_TRUE(scale.hidden(upperGreen));
    EXPECT_EQ(scale.text(upperGreen), "40");
    // 35.5 hundreds print as 35: the fraction is cut off.
    scale.show(valueFor(3550));
    EXPECT_FALSE(scale.hidden(upperGreen));
    EXPECT_EQ(scale.text(upperGreen), "35");
    EXPECT_TRUE(scale.panel.warnings().empty());
}

// Climbing at 2,000 ft/min: token 65 holds about 2601.
TEST(TypicalFrame, TwoThousandFeetPerMinute) {
    Scale scale;
    // 2601 times 0.76895 is just over 2000, the lower bound of picture 19.
    scale.show(2601.0);
    EXPECT_EQ(scale.picture(upperPointer), 19);
    // Picture identifiers are three apart: 8189 + 57 = 8246.
    EXPECT_EQ(scale.panel.element(upperPointer).shownPicture()->id, 8189 + 3 * 19);
    EXPECT_EQ(scale.picture(lowerPointer), 0);
    for (Element e : {upperGreen, upperAmber, lowerGreen, lowerAmber}) EXPECT_TRUE(scale.hidden(e));
    // The lower pointer is drawn although it has no pointer to show, since its picture 0 is a
    // bitmap of the scale. Hidden readouts are not in the list.
    EXPECT_EQ(scale.panel.drawn(), (std::vector<std::size_t>{background, lowerPointer, upperPointer}));
}

// Values the simulator cannot mean never become an integer: not a number
// shows no pointer and no readout, infinity the ends of the scale.
TEST(UnusableValues, NotANumberAndInfinity) {
    Scale scale;
    // Not a number fails every ordered comparison, so the lookup falls through to picture 0 and no
    // readout's range holds it.
    scale.show(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(scale.picture(upperPointer), 0);
    EXPECT_EQ(scale.picture(lowerPointer), 0);
    for (Element e : {upperGreen, upperAmber, lowerGreen, lowerAmber}) EXPECT_TRUE(scale.hidden(e));
    scale.show(std::numeric_limits<double>::infinity());
    // Infinity is above the largest int, so picture 27 depends on the lookup skipping the
    // comparison when a band has no upper limit.
    EXPECT_EQ(scale.picture(upperPointer), 27);
    EXPECT_FALSE(scale.hidden(upperAmber));
    // The cap to 99 comes before the conversion to int, which is undefined for infinity.
    EXPECT_EQ(scale.text(upperAmber), "99");
    scale.show(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(scale.picture(lowerPointer), 27);
    EXPECT_EQ(scale.text(lowerAmber), "99");
}

TEST(Records, GaugeHeaderTreeAndMouseList) {
    host::Panel panel(MODULE_VERTICAL_SPEED);
    panel.start();
    EXPECT_EQ(panel.gaugeName(), "Lissend");
    EXPECT_EQ(panel.header().nominalWidth, 11);

    struct Expected {
        int kind, resourceId, x, y;
        std::uint32_t flags;
        bool failureRecord;
    };
    // In the order of Element. The pointer pictures sit at gauge rows 59 and 1 and are 59 rows
    // high, so both cover row 59. The readouts have no bitmap, hence -1.
    const Expected tree[] = {
        {0, 4096, 0, 0, 0x5, false}, {4, 12285, 0, 59, 0x4, true}, {4, 8189, 0, 1, 0x4, true},
        {2, -1, 0, -1, 0x6, true},   {2, -1, 0, -1, 0x6, true},    {2, -1, 0, 109, 0x6, true},
        {2, -1, 0, 109, 0x6, true},
    };
    ASSERT_EQ(panel.elements().size(), std::size(tree));
    for (std::size_t i = 0; i < std::size(tree); ++i) {
        const auto& record = *panel.element(i).record;
        EXPECT_EQ(record.kind, tree[i].kind) << i;
        EXPECT_EQ(record.resourceId, tree[i].resourceId) << i;
        EXPECT_EQ(record.positionX, tree[i].x) << i;
        EXPECT_EQ(record.positionY, tree[i].y) << i;
        EXPECT_EQ(record.offsetX, 0) << i;
        EXPECT_EQ(record.offsetY, 0) << i;
        EXPECT_EQ(record.imageFlags, tree[i].flags) << i;
        EXPECT_EQ(record.failureRecord != nullptr, tree[i].failureRecord) << i;
        EXPECT_EQ(record.gauge, &panel.header()) << i;
        if (record.failureRecord != nullptr) {
            EXPECT_EQ(record.failureRecord[0].key, 1);
            EXPECT_EQ(record.failureRecord[0].action, 3);
            EXPECT_EQ(record.failureRecord[1].key, 0);
            EXPECT_EQ(record.failureRecord[1].action, 3);
        }
    }
    EXPECT_EQ(panel.element(lowerPointer).pictures.size(), 28u);
    EXPECT_EQ(panel.element(upperPointer).pictures.back()->id, 8270);
    EXPECT_EQ(panel.element(lowerPointer).pictures.back()->id, 12366);

    // Red is the lowest byte, as in a Windows COLORREF, so amber is red 255, green 128, blue 0.
    const std::uint32_t green = 0x0000FF00, amber = 0x000080FF;
    for (Element e : {upperGreen, upperAmber, lowerGreen, lowerAmber}) {
        // Valid for these four elements only: their record is the header at the start of a
        // StringElement.
        const auto& text = *reinterpret_cast<const gauge::StringElement*>(panel.element(e).record);
        const std::uint32_t colour = (e == upperGreen || e == lowerGreen) ? green : amber;
        EXPECT_EQ(text.variables[0].token, 65);
        EXPECT_EQ(text.variables[1].token, 0);
        EXPECT_EQ(text.variables[2].token, 0);
        EXPECT_EQ(text.boxWidth, 11);
        EXPECT_EQ(text.boxHeight, 11);
        EXPECT_EQ(text.foregroundColour, colour);
        EXPECT_EQ(text.highlightColour, colour);
        EXPECT_EQ(text.backgroundColour, 0u);
        EXPECT_STREQ(text.fontFace, "Arial");
        EXPECT_EQ(text.fontWeight, 400);
        EXPECT_EQ(text.characterSet, 1);
        EXPECT_EQ(text.formatFlags, 0x25u);
        EXPECT_EQ(text.characterCount, 2);
    }

    // One parent area with help identifier 0xA505; no child area, so no click reaches the module.
    const auto* areas = inspection::installedMouseAreas(panel);
    ASSERT_NE(areas, nullptr);
    EXPECT_EQ(areas[0].type, 1);
    EXPECT_EQ(areas[0].helpIdentifier, 0xA505u);
    EXPECT_EQ(areas[0].cursorCode, -1);
    EXPECT_EQ(areas[0].callback, nullptr);
    EXPECT_EQ(areas[1].type, 3);
    EXPECT_EQ(areas[2].type, 0);
    EXPECT_FALSE(panel.click(5, 50));
}

// The readouts hide and show themselves through the Hidden bit alone.
TEST(Records, ImageFlagsBesideHiddenStayAsStoredThroughHidingAndShowing) {
    Scale scale;
    inspection::FlagWatch watch(scale.panel);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Takes each readout through being shown and hidden again, with not a number among the values
    // that hide them all.
    for (const double value : {valueFor(4000), valueFor(7000), valueFor(-4000), valueFor(-7000), valueFor(0),
                               valueFor(12000), nan, valueFor(-3100), valueFor(-6000), valueFor(200)}) {
        scale.show(value);
        watch.look("a rate of " + std::to_string(value));
    }
    // Makes sure the readouts really toggled; without it, a gauge that never touched its flags
    // would pass.
    EXPECT_EQ(watch.toggled(), (std::vector<std::size_t>{upperGreen, upperAmber, lowerGreen, lowerAmber}));
    EXPECT_EQ(watch.changes(), std::vector<std::string>{});
}

TEST(Records, TheModuleHoldsExactlyTheBitmapsItsTreeImplies) {
    host::Panel panel(MODULE_VERTICAL_SPEED);
    panel.start();
    // Fails for a bitmap the tree uses but the module lacks, and for one the module holds without
    // use.
    EXPECT_EQ(inspection::bitmapsTheModuleHolds(panel), inspection::bitmapsTheTreeUses(panel));
    EXPECT_EQ(inspection::bitmapsTheTreeUses(panel).size(), 57u);
    EXPECT_EQ(panel.picture(4096).width, 11);
    EXPECT_EQ(panel.picture(4096).height, 119);
    EXPECT_EQ(panel.picture(8189).height, 59);
}

}  // namespace
