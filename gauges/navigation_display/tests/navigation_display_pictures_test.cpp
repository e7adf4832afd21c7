/*
 * Paints the display's pictures in memory and checks them pixel by pixel against geometry,
 * rendered text and one another. The canvases are painted once, kept in a map by id and shared
 * read-only by the tests. Helpers turn a canvas into a set of (x, y) positions, so a test can
 * compare shapes by set equality, moved to a common origin where the place does not matter.
 * Pictures that overlap on the gauge are compared in gauge pixels, by adding each picture's offset
 * to its own rows and columns. The colour 0,0,0 counts as transparent throughout, and anything
 * else counts as ink.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_writer.h"
#include "built_pictures.h"
#include "canvas_compare.h"
#include "navigation_display_painting.h"
#include "nd_colours.h"
#include "pixel_font.h"

namespace {

using paint::Canvas;
using paint::Rgb;
using namespace navigation_display;

// The colours the display's pictures are described with.
constexpr Rgb none{0, 0, 0};
// The opaque background. It must differ from none, since the tests tell covered pixels from
// transparent ones by exact colour.
constexpr Rgb nearBlack{8, 8, 8};
// One step above none in each channel: it looks black but counts as ink, which is how the disc of
// a bar window is told from its corners.
constexpr Rgb windowDark{1, 1, 1};
constexpr Rgb whiteInk{255, 255, 255};
constexpr Rgb yellow{252, 252, 0};
constexpr Rgb adf{64, 255, 64};
constexpr Rgb pureGreen{0, 255, 0};
// Close to adf but not equal to it. Comparisons are exact, so the two greens cannot stand in for
// each other.
constexpr Rgb wind{60, 252, 60};
constexpr Rgb cyan{0, 255, 255};
constexpr Rgb magenta{255, 0, 255};

// Gauge geometry the element tree fixes.
constexpr double arcX = 94, arcY = 175;
// Gauge row of the overlay's row 0. Its 136 rows cover gauge rows 45 to 180, the last being the
// screen's bottom row, and the arc centre at 175 is overlay row 130.
constexpr int overlayTop = 45;
// Gauge row of a corner mask's row 0. Its 54 rows cover gauge rows 60 to 113, which are rows 15 to
// 68 of the overlay.
constexpr int maskTop = 60;

using Spot = std::pair<int, int>;  // (x, y)
using Spots = std::set<Spot>;

// Paints on the first call only, through a function-local static, so the tests give the same
// results in whatever order they run. The references handed out stay valid until the program ends.
const std::map<int, Canvas>& pictures() {
    static const std::map<int, Canvas> all = [] {
        std::map<int, Canvas> byId;
        // The canvases are moved out of the temporary result, which lives until the loop ends.
        // Should an id come twice, emplace keeps the first picture.
        for (auto& [id, picture] : paintAllPictures()) byId.emplace(id, std::move(picture));
        return byId;
    }();
    return all;
}

// An id that was not painted makes at() throw, which fails the test that asked for it instead of
// giving it an empty canvas.
const Canvas& picture(int id) { return pictures().at(id); }

Spots spotsOf(const Canvas& canvas, Rgb colour) {
    Spots spots;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.get(x, y) == colour) spots.insert({x, y});
    return spots;
}

// Collects every pixel that is not transparent, whatever its colour, so shapes can be compared
// without regard to how they are coloured.
Spots inkOf(const Canvas& canvas) {
    Spots spots;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (!(canvas.get(x, y) == none)) spots.insert({x, y});
    return spots;
}

// Moved so that the leftmost column and the top row are 0.
Spots normalised(const Spots& spots) {
    // The start value lies far beyond any picture's coordinates. For an empty set it is never
    // used, as the second loop has nothing to move and the result is empty too.
    int left = 1 << 20, top = 1 << 20;
    for (auto [x, y] : spots) left = std::min(left, x), top = std::min(top, y);
    Spots moved;
    for (auto [x, y] : spots) moved.insert({x - left, y - top});
    return moved;
}

// Turned clockwise by whole quarter turns, with y pointing down.
Spots quarterTurned(const Spots& spots, int quarters) {
    Spots turned = spots;
    for (int q = 0; q < quarters; ++q) {
        Spots next;
        // With y pointing down, (x, y) to (-y, x) is clockwise: the point above the origin, (0,
        // -1), goes to (1, 0) on its right. Coordinates may turn negative here, and the
        // normalising at the end brings them back to 0.
        for (auto [x, y] : turned) next.insert({-y, x});
        turned = next;
    }
    return normalised(turned);
}

// The text as misc-fixed 5x7 sets it, upright.
Spots glyphs(const std::string& text) {
    const paint::PixelFont font("5x7.pcf.gz");
    // One pixel of margin on each side keeps ink at the edge of the text from being cut off. The
    // baseline is moved down by the same pixel, and normalising removes the margin again.
    Canvas canvas(font.advance(text) + 2, font.ascent() + font.descent() + 2);
    font.draw(canvas, 1, 1 + font.ascent(), text, whiteInk);
    return normalised(inkOf(canvas));
}

// Expects gauge coordinates: a caller working in the overlay or a mask adds that picture's offset
// first, or every distance comes out wrong.
double distanceFromArcCentre(double gaugeX, double gaugeY) {
    return std::hypot(gaugeX - arcX, gaugeY - arcY);
}

// Pixels lie on whole coordinates, so a drawn circle strays from its radius by a fraction of a
// pixel. The arcs' radii are at least 32 apart, so a pixel can match only one of them.
bool nearCircle(double distance, double radius) { return std::abs(distance - radius) <= 0.75; }

// Column x goes to width - 1 - x. In a picture of odd width the middle column stays where it is,
// so a symmetric shape equals its own mirror image.
Canvas mirrored(const Canvas& canvas) {
    Canvas mirror(canvas.width(), canvas.height());
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) mirror.set(canvas.width() - 1 - x, y, canvas.get(x, y));
    return mirror;
}

std::set<int> rowsIn(const Spots& spots, int column) {
    std::set<int> rows;
    for (auto [x, y] : spots)
        if (x == column) rows.insert(y);
    return rows;
}

// Both ends are included: range(16, 21) holds six values. A last value below the first gives an
// empty set.
std::set<int> range(int first, int last) {
    std::set<int> values;
    for (int v = first; v <= last; ++v) values.insert(v);
    return values;
}

// The union of two row sets, for lines with a gap: range(0, 12) + range(19, 32) leaves out rows 13
// to 18. The left set is taken by value, so the caller's set stays unchanged.
std::set<int> operator+(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// ---------------------------------------------------------------------------
// Files, sizes and colours

std::map<int, paint_test::PictureSize> expectedSizes() {
    std::map<int, paint_test::PictureSize> sizes = {
        {4096, {189, 181}},  {12288, {40, 54}},   {12289, {40, 54}},   {12304, {9, 33}},
        {12320, {9, 33}},    {12305, {9, 33}},    {12321, {9, 33}},    {12336, {11, 33}},
        {12352, {11, 33}},   {12368, {21, 11}},   {12371, {21, 11}},   {16384, {24, 8}},
        {16387, {24, 8}},    {16386, {24, 8}},    {16389, {24, 8}},    {16400, {7, 16}},
        {16403, {7, 16}},    {16406, {7, 16}},    {20480, {189, 136}}, {20496, {25, 24}},
        {20512, {161, 161}}, {20528, {20, 20}},   {20736, {256, 256}}, {20739, {123, 123}},
        {20992, {256, 256}}, {20995, {123, 123}}, {21248, {26, 125}},  {21249, {26, 125}},
        {21250, {63, 4}},    {21251, {9, 125}},   {21252, {11, 125}},  {21504, {5, 12}}};
    for (int id = 8192; id <= 8227; ++id) sizes[id] = {9, 13};
    return sizes;
}

TEST(VannickPictures, BuiltBitmapsAreTheListedIdsIn8BitsAtTheirSizes) {
    const std::map<int, paint_test::PictureSize> sizes = expectedSizes();
    // 32 listed pictures and 36 heading labels. An id entered twice in the table would be dropped
    // without notice, and this count shows it.
    ASSERT_EQ(sizes.size(), 68u);
    paint_test::expectBuiltPictures(NAVIGATION_DISPLAY_PICTURES_DIR, NAVIGATION_DISPLAY_RESOURCE_SCRIPT,
                                    sizes, pictures());
}

TEST(VannickPictures, PaintingAgainGivesTheSameFiles) {
    // This is a second, separate painting, compared as encoded bytes with the kept one. It fails
    // if painting depends on state left over from an earlier run.
    for (const auto& [id, again] : paintAllPictures())
        EXPECT_EQ(paint::encodeBitmap(again), paint::encodeBitmap(picture(id))) << id;
}

TEST(VannickPictures, EachPictureHasExactlyItsColours) {
    // The sets are compared for equality, so a missing colour fails just as a stray blended one
    // does. As none stands in each set, every picture must also keep at least one transparent
    // pixel.
    std::map<int, std::set<Rgb>> expected = {{4096, {none, nearBlack, whiteInk}},
                                             {20480, {none, nearBlack, whiteInk, yellow}},
                                             {12288, {none, nearBlack, whiteInk}},
                                             {12289, {none, nearBlack, whiteInk}},
                                             {12304, {none, whiteInk}},
                                             {12320, {none, whiteInk}},
                                             {12305, {none, whiteInk}},
                                             {12321, {none, whiteInk}},
                                             {12336, {none, adf}},
                                             {12352, {none, adf}},
                                             {16384, {none, whiteInk}},
                                             {16387, {none, adf, pureGreen}},
                                             {16386, {none, adf}},
                                             {16389, {none, whiteInk}},
                                             {16400, {none, whiteInk}},
                                             {16403, {none, adf}},
                                             {16406, {none, whiteInk}},
                                             {20512, {none, cardGrey, whiteInk}},
                                             {20528, {none, yellow}},
                                             {20736, {none, cyan}},
                                             {20739, {none, windowDark}},
                                             {20992, {none, magenta}},
                                             {20995, {none, windowDark}},
                                             {21248, {none, cyan}},
                                             {21249, {none, magenta}},
                                             {21250, {none, whiteInk}},
                                             {21251, {none, whiteInk}},
                                             {21252, {none, adf}},
                                             {21504, {none, wind}},
                                             {12368, {none, knobBrown, knobHighlight, leverGrey, pivotGrey}},
                                             {12371, {none, knobBrown, knobHighlight, leverGrey, pivotGrey}},
                                             {20496, {none, modeKnobRim, modeKnobFace, modeKnobGroove}}};
    for (int id = 8192; id <= 8227; ++id) expected[id] = {none, whiteInk};
    ASSERT_EQ(expected.size(), 68u);
    for (const auto& [id, colours] : expected) EXPECT_EQ(paint_test::coloursOf(picture(id)), colours) << id;
}

// ---------------------------------------------------------------------------
// Screen, arc overlay and corner masks

TEST(VannickPictures, ScreenAndArcOverlayShareTheRoundedLowerCorners) {
    const Canvas& screen = picture(screenId);
    const Canvas& overlay = picture(arcOverlayId);
    for (Spot corner : {Spot{0, 0}, Spot{188, 0}, Spot{0, 180}, Spot{188, 180}})
        EXPECT_EQ(screen.get(corner.first, corner.second), none) << corner.first << "," << corner.second;
    EXPECT_EQ(screen.get(94, 90), nearBlack);
    // The overlay's top edge lies inside the screen, its corners square.
    EXPECT_EQ(overlay.get(0, 0), nearBlack);
    EXPECT_EQ(overlay.get(188, 0), nearBlack);
    // Overlay row y lies on screen row 45 + y. Transparency must agree at every pixel: an opaque
    // overlay pixel outside the rounded corner would square it off, and a transparent one inside
    // would leave a hole.
    for (int y = 0; y < overlay.height(); ++y)
        for (int x = 0; x < overlay.width(); ++x)
            EXPECT_EQ(overlay.get(x, y) == none, screen.get(x, overlayTop + y) == none) << x << "," << y;
}

TEST(VannickPictures, ScreenSlashRunsFrom22_16To24_21) {
    // Takes every white pixel of the whole screen, so the column and row checks below also prove
    // that nothing else white is painted on it.
    const Spots slash = spotsOf(picture(screenId), whiteInk);
    EXPECT_TRUE(slash.contains({22, 16}));
    EXPECT_TRUE(slash.contains({24, 21}));
    std::set<int> rows;
    for (auto [x, y] : slash) {
        EXPECT_GE(x, 22);
        EXPECT_LE(x, 24);
        // The insertion reports false for a row already present. With the range check after the
        // loop, this leaves exactly one pixel on each of six rows.
        EXPECT_TRUE(rows.insert(y).second) << "two pixels on row " << y;
    }
    EXPECT_EQ(rows, range(16, 21));
}

TEST(VannickPictures, OverlayArcsLieOnTheirCirclesWithinTheSector) {
    const Canvas& overlay = picture(arcOverlayId);
    const Spots arcs = spotsOf(overlay, whiteInk);
    const double radii[] = {130, 33, 65, 98};
    std::map<double, Spots> byRadius;
    for (auto [x, y] : arcs) {
        const double distance = distanceFromArcCentre(x, y + overlayTop);
        const double* on = std::find_if(std::begin(radii), std::end(radii),
                                        [&](double radius) { return nearCircle(distance, radius); });
        // Must stop the test here, because the next line dereferences the pointer. The map's key
        // is copied from radii, so the later lookups by the same literal values match exactly.
        ASSERT_NE(on, std::end(radii)) << x << "," << y << " lies at " << distance;
        byRadius[*on].insert({x, y});
        // The arguments are swapped against the usual order, so 0 degrees is straight up and
        // positive angles lie to the right. The outer arc leaves the screen at about 46 degrees,
        // since 94 / 130 is the sine of 46.3, so the limit of 51 matters only for the range arcs.
        const double bearing = std::atan2(x - arcX, arcY - (y + overlayTop)) * 180 / std::numbers::pi;
        EXPECT_LE(std::abs(bearing), 51) << x << "," << y;
    }
    // The compass arc is solid from screen edge to screen edge and touches
    // the overlay's top row, just below the heading labels' ticks.
    std::set<int> columns;
    for (auto [x, y] : byRadius[130]) columns.insert(x);
    EXPECT_EQ(columns, range(0, 188));
    // Gauge pixel (94, 45), exactly 130 above the arc centre.
    EXPECT_EQ(overlay.get(94, 0), whiteInk);
    // Each range arc is dashed: broken into several pieces along each row band.
    for (double radius : {33.0, 65.0, 98.0}) {
        // Within the sector an arc never doubles back over a column, so gaps between dashes show
        // up as gaps between columns. A column whose left neighbour is unlit starts a new piece:
        // columns 10, 11, 12, 15, 16 make two.
        std::set<int> dashColumns;
        for (auto [x, y] : byRadius[radius]) dashColumns.insert(x);
        int pieces = 0;
        for (int x : dashColumns)
            if (!dashColumns.contains(x - 1)) ++pieces;
        EXPECT_GE(pieces, 5) << "radius " << radius;
    }
    // The arcs are symmetric about the centre column.
    for (auto [x, y] : arcs) EXPECT_TRUE(arcs.contains({188 - x, y})) << x << "," << y;
}

TEST(VannickPictures, OverlayAircraftSymbolStandsJustAboveTheArcCentre) {
    const Canvas& overlay = picture(arcOverlayId);
    const Canvas& symbol = picture(aircraftSymbolId);
    const Spots yellowSpots = spotsOf(overlay, yellow);
    int bottom = -1;
    for (auto [x, y] : yellowSpots) bottom = std::max(bottom, y);
    // Overlay row 129, one row above the arc centre at gauge row 175.
    EXPECT_EQ(bottom + overlayTop, 174);
    // The fuselage is the column pair that runs the symbol's full height.
    EXPECT_EQ(rowsIn(yellowSpots, 94), range(bottom - 19, bottom));
    EXPECT_EQ(rowsIn(yellowSpots, 95), range(bottom - 19, bottom));
    // Compares the shapes without their places, so the arc mode's symbol and the rose mode's
    // picture must be changed together.
    EXPECT_EQ(normalised(yellowSpots), normalised(spotsOf(symbol, yellow)));
}

TEST(VannickPictures, AircraftSymbolHasWingsAndTailplaneOnTheirRows) {
    const Spots symbol = spotsOf(picture(aircraftSymbolId), yellow);
    for (int y = 0; y < 20; ++y) {
        int count = 0;
        // Only the number of lit pixels is tested here. The fuselage's columns are fixed by the
        // overlay test, which places them at 94 and 95 and then compares the whole shape with this
        // picture.
        for (int x = 0; x < 20; ++x) count += symbol.contains({x, y});
        if (y == 7 || y == 8) {
            EXPECT_EQ(count, 20) << "wing row " << y;
        } else if (y == 15 || y == 16) {
            EXPECT_GT(count, 2) << "tailplane row " << y;
            EXPECT_LT(count, 20) << "tailplane row " << y;
        } else {
            EXPECT_EQ(count, 2) << "fuselage only on row " << y;
        }
    }
}

struct MaskCase {
    const char* name;
    int id;
    // Gauge column of the mask's column 0. The right mask starts at 149 and is 40 wide, so it ends
    // at column 188, the screen's last.
    int gaugeX;
    bool mirrored;  // the edge runs from the right, as in the right mask
};

// GoogleTest finds this by the argument's namespace and names the failing case with it; otherwise
// it would print the structure's raw bytes.
void PrintTo(const MaskCase& mask, std::ostream* out) { *out << mask.name; }

class CornerMask : public testing::TestWithParam<MaskCase> {};

// Near-black below the edge from (6,0) to (39,52) (mirrored on the right),
// transparent above it but for the arc pixels, which are exactly the
// overlay's in the same gauge pixels.
TEST_P(CornerMask, CoversBelowItsEdgeAndContinuesTheOverlayArcs) {
    const MaskCase& mask = GetParam();
    const Canvas& canvas = picture(mask.id);
    const Canvas& overlay = picture(arcOverlayId);
    const double edgeLength = std::hypot(33, 52);
    Spots onOuterArc, onRangeArc;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            // Columns of the right mask are counted from its right side, so one edge formula
            // serves both masks.
            const int leftX = mask.mirrored ? canvas.width() - 1 - x : x;
            // Signed distance from the edge in pixels, positive below it. At (6, 10) it is 330 /
            // 61.6 = 5.4, so the pixel must be near-black; at (39, 0) it is -27.9, so it must not
            // be. Within 0.75 of the edge either is accepted, as the drawn line has steps there.
            const double belowEdge = (33.0 * y - 52.0 * (leftX - 6)) / edgeLength;
            const Rgb colour = canvas.get(x, y);
            const int gx = mask.gaugeX + x, gy = maskTop + y;
            if (belowEdge > 0.75) {
                EXPECT_EQ(colour, nearBlack) << x << "," << y;
            }
            if (belowEdge < -0.75) {
                EXPECT_NE(colour, nearBlack) << x << "," << y;
            }
            // What is left is the open part of the mask. It must be white exactly where the
            // overlay is white at the same gauge pixel and transparent elsewhere, so that the arcs
            // meet without a step.
            if (colour == nearBlack) continue;
            EXPECT_EQ(colour, overlay.get(gx, gy - overlayTop) == whiteInk ? whiteInk : none)
                << x << "," << y;
            if (colour == whiteInk) {
                const double distance = distanceFromArcCentre(gx, gy);
                if (nearCircle(distance, 130))
                    onOuterArc.insert({x, y});
                else if (nearCircle(distance, 98))
                    onRangeArc.insert({x, y});
                else
                    ADD_FAILURE() << x << "," << y << " lies on no arc, at " << distance;
            }
        }
    // Both arcs that reach the corner are carried up to the edge.
    EXPECT_GE(onOuterArc.size(), 10u);
    // These lower bounds keep the test from passing on nothing: if overlay and masks both lost
    // their arcs in the corners, the comparison above would still agree.
    EXPECT_GE(onRangeArc.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(VannickPictures, CornerMask,
                         testing::Values(MaskCase{"left", 12288, 0, false},
                                         MaskCase{"right", 12289, 149, true}));

TEST(VannickPictures, RightCornerMaskIsTheMirrorImageOfTheLeft) {
    EXPECT_TRUE(paint_test::sameCanvas(picture(rightCornerMaskId), mirrored(picture(leftCornerMaskId))));
}

// ---------------------------------------------------------------------------
// Heading labels

TEST(VannickPictures, HeadingLabelsShowTheirNumberAboveTheTick) {
    for (int tens = 0; tens < 36; ++tens) {
        // Label 35 comes first in the numbering and the others follow from 0: tens = 9 gives 8202,
        // tens = 35 gives 8192.
        const int id = tens == 35 ? 8192 : 8193 + tens;
        const Spots ink = inkOf(picture(id));
        Spots number, rest;
        // Rows 0 to 6 hold the number. Everything from row 7 down must equal the tick, which
        // starts at row 8, so row 7 has to be blank.
        for (Spot spot : ink) (spot.second < 7 ? number : rest).insert(spot);
        Spots tick;
        for (int y = 8; y <= 12; ++y) tick.insert({4, y});
        EXPECT_EQ(rest, tick) << id;
        EXPECT_EQ(normalised(number), glyphs(std::to_string(tens))) << id;
        // Centred on the tick, leaning left by half a pixel at most.
        int left = 9, right = -1;
        for (auto [x, y] : number) left = std::min(left, x), right = std::max(right, x);
        // The sum is twice the number's middle column. Ink in columns 2 to 6 gives 8, centred on
        // the tick's column 4; ink in columns 2 to 5 gives 7, half a pixel to the left.
        EXPECT_GE(left + right, 7) << id;
        EXPECT_LE(left + right, 8) << id;
    }
}

// ---------------------------------------------------------------------------
// Bearing marks and pointers

struct MarkCase {
    const char* name;
    int id;
    // Odd in every case, so width / 2 is a true middle column: 4 of 9, or 5 of 11.
    int width;
    std::set<int> middleRows;  // rows lit in the middle column
    std::set<int> legColumns;  // columns lit from legTop to the last row
    // Has no effect where legColumns is empty, as for the first VOR's marks.
    int legTop;
    int featureTop, featureBottom;  // every other pixel lies in these rows
};

void PrintTo(const MarkCase& mark, std::ostream* out) { *out << mark.name; }

class ArcMark : public testing::TestWithParam<MarkCase> {};

TEST_P(ArcMark, HasItsLinesAndHeadOnTheirRows) {
    const MarkCase& mark = GetParam();
    const Canvas& canvas = picture(mark.id);
    ASSERT_EQ(canvas.width(), mark.width);
    const Spots ink = inkOf(canvas);
    const int middle = mark.width / 2;
    const int last = canvas.height() - 1;
    EXPECT_EQ(rowsIn(ink, middle), mark.middleRows);
    for (int column : mark.legColumns) {
        const std::set<int> rows = rowsIn(ink, column);
        // The legs must be lit at least from legTop down. They may also be lit higher up, where
        // the head crosses their columns, but then the loop below holds those pixels to the
        // feature rows.
        for (int y = mark.legTop; y <= last; ++y)
            EXPECT_TRUE(rows.contains(y)) << "column " << column << " row " << y;
    }
    for (auto [x, y] : ink) {
        // Middle column and legs are already accounted for; whatever else is lit belongs to the
        // head or tail shape.
        if (x == middle || (mark.legColumns.contains(x) && y >= mark.legTop)) continue;
        EXPECT_GE(y, mark.featureTop) << x << "," << y;
        EXPECT_LE(y, mark.featureBottom) << x << "," << y;
    }
    EXPECT_TRUE(paint_test::sameCanvas(canvas, mirrored(canvas)));
}

// The first VOR's marks have one line that breaks and resumes, in the head at rows 13 to 18. The
// other marks end the middle line and go on as two legs, set in from the sides for the second VOR
// and on the outer columns for the ADF.
INSTANTIATE_TEST_SUITE_P(
    VannickPictures, ArcMark,
    testing::Values(MarkCase{"vor1Head", 12304, 9, range(0, 12) + range(19, 32), {}, 0, 12, 19},
                    MarkCase{"vor1Tail", 12320, 9, range(0, 10) + range(18, 32), {}, 0, 10, 18},
                    MarkCase{"vor2Head", 12305, 9, range(0, 12), {2, 6}, 17, 12, 17},
                    MarkCase{"vor2Tail", 12321, 9, range(0, 18), {2, 6}, 16, 16, 18},
                    MarkCase{"adfHead", 12336, 11, range(0, 12), {0, 10}, 17, 12, 17},
                    MarkCase{"adfTail", 12352, 11, range(0, 21), {0, 10}, 16, 16, 21}));

// Rose mode's pointer is arc mode's head and tail end to end, each one row
// longer, with nothing between.
TEST(VannickPictures, RosePointersJoinTheArcHeadAndTail) {
    struct Pointer {
        int id, head, tail;
    };
    for (const Pointer& p : {Pointer{21251, 12305, 12321}, Pointer{21252, 12336, 12352}}) {
        const Canvas& pointer = picture(p.id);
        const Canvas& head = picture(p.head);
        const Canvas& tail = picture(p.tail);
        ASSERT_EQ(pointer.width(), head.width());
        // The 125 rows split into 34 for the head, 57 empty and 34 for the tail. The arc pictures
        // have 33 rows, so std::min repeats their row 32 once. The tail is turned upside down:
        // pointer row 124 takes tail row 0, row 92 takes row 32, and row 91 takes row 32 again.
        for (int x = 0; x < pointer.width(); ++x) {
            for (int y = 0; y <= 33; ++y) EXPECT_EQ(pointer.get(x, y), head.get(x, std::min(y, 32))) << p.id;
            for (int y = 34; y <= 90; ++y) EXPECT_EQ(pointer.get(x, y), none) << p.id;
            // The tail's outer end is the pointer's last row.
            for (int y = 91; y <= 124; ++y)
                EXPECT_EQ(pointer.get(x, y), tail.get(x, std::min(124 - y, 32))) << p.id << " row " << y;
        }
    }
}

TEST(VannickPictures, SourceSymbolsHaveThePointerShapes) {
    const Spots vor1 = inkOf(picture(vor1SymbolId));
    const Spots adfSymbol = inkOf(picture(adfSymbolId));
    const Spots vor2 = inkOf(picture(vor2SymbolId));
    // A middle line from the top; VOR 1 opens into a triangle with its base on
    // row 11 and goes on to the bottom.
    for (const Spots* symbol : {&vor1, &adfSymbol, &vor2}) EXPECT_TRUE(symbol->contains({3, 0}));
    for (int x = 0; x < 7; ++x) EXPECT_TRUE(vor1.contains({x, 11})) << x;
    EXPECT_EQ(rowsIn(vor1, 3), range(0, 5) + range(11, 15));
    // The ADF's line splits after seven rows into legs on the outer columns
    // from row 9 down, with no base.
    EXPECT_EQ(rowsIn(adfSymbol, 3), range(0, 6));
    EXPECT_EQ(rowsIn(adfSymbol, 0), range(9, 15));
    EXPECT_EQ(rowsIn(adfSymbol, 6), range(9, 15));
    // VOR 2 reaches the outer columns on rows 9 and 10, then runs down one
    // pixel in from each side.
    EXPECT_EQ(rowsIn(vor2, 0), range(9, 10));
    EXPECT_EQ(rowsIn(vor2, 6), range(9, 10));
    // A subset test and not equality, because the widening shape may light these columns above row
    // 10 as well. std::ranges::includes needs sorted input, which std::set provides.
    for (int column : {1, 5}) EXPECT_TRUE(std::ranges::includes(rowsIn(vor2, column), range(10, 15)));
    for (int id : {vor1SymbolId, adfSymbolId, vor2SymbolId})
        EXPECT_TRUE(paint_test::sameCanvas(picture(id), mirrored(picture(id)))) << id;
}

TEST(VannickPictures, SourceLabelsReadTheirSource) {
    const std::map<int, std::string> texts = {
        {16384, "VOR 1"}, {16387, "ADF 1"}, {16386, "ADF 2"}, {16389, "VOR 2"}};
    // Normalising moves the text as a whole, so the space between word and digit is checked along
    // with the letters.
    for (const auto& [id, text] : texts) EXPECT_EQ(normalised(inkOf(picture(id))), glyphs(text)) << id;
    // The first ADF's digit alone is pure green.
    const Spots digit = spotsOf(picture(adf1LabelId), pureGreen);
    EXPECT_EQ(normalised(digit), glyphs("1"));
    // The last column used by the letters. Each pixel of the digit must lie to its right, so the
    // change of colour falls between the word and the digit.
    int letters = 0;
    for (auto [x, y] : spotsOf(picture(adf1LabelId), adf)) letters = std::max(letters, x);
    for (auto [x, y] : digit) EXPECT_GT(x, letters);
}

// ---------------------------------------------------------------------------
// Rose mode

TEST(VannickPictures, CoursePointersHaveTheirLineCrossbarAndGap) {
    for (int id : {cyanCoursePointerId, magentaCoursePointerId}) {
        const Spots ink = inkOf(picture(id));
        // The line stops after row 43 and resumes at row 82. The deviation bar belongs in this
        // gap, so a change here concerns the bar textures too.
        const std::set<int> lineRows = range(0, 43) + range(82, 124);
        EXPECT_EQ(rowsIn(ink, 12), lineRows) << id;
        EXPECT_EQ(rowsIn(ink, 13), lineRows) << id;
        for (int x = 0; x < 26; ++x) {
            if (x == 12 || x == 13) continue;
            EXPECT_EQ(rowsIn(ink, x), range(22, 23)) << id << " column " << x;
        }
    }
}

TEST(VannickPictures, DeviationBarsFillTheCoursePointerGapAtTheTextureCentre) {
    for (int id : {cyanBarTextureId, magentaBarTextureId}) {
        const Spots ink = inkOf(picture(id));
        // The texture is 256 wide, so its middle falls between columns 127 and 128. Rows 110 to
        // 146 are 37 rows centred on row 128.
        EXPECT_EQ(rowsIn(ink, 127), range(110, 146)) << id;
        EXPECT_EQ(rowsIn(ink, 128), range(110, 146)) << id;
        for (auto [x, y] : ink) {
            EXPECT_GE(y, 110) << id;
            EXPECT_LE(y, 146) << id;
        }
        // Symmetric about the bar, between columns 127 and 128.
        for (auto [x, y] : ink) EXPECT_TRUE(ink.contains({255 - x, y})) << id << ": " << x << "," << y;
    }
    // The plain bar is two columns wide; the cyan one widens to a head of
    // 20 pixels at the top end, never wider further down.
    for (auto [x, y] : inkOf(picture(magentaBarTextureId))) EXPECT_TRUE(x == 127 || x == 128);
    const Spots arrow = inkOf(picture(cyanBarTextureId));
    int previous = 0, widest = 0;
    bool narrowing = false;
    for (int y = 110; y <= 146; ++y) {
        int width = 0;
        for (auto [x, row] : arrow) width += row == y;
        widest = std::max(widest, width);
        // Set before the check, so the first narrower row must itself drop straight to 2 and every
        // later row must stay there. Widths such as 2, 4, 20, 2, 2 pass, while 20, 10, 2 fails.
        // With previous starting at 0, the first row cannot trigger it.
        if (width < previous) narrowing = true;
        if (narrowing) {
            EXPECT_EQ(width, 2) << "row " << y;
        }
        previous = width;
    }
    // Also catches a bar with no head at all, which would never narrow and so would pass the loop.
    EXPECT_EQ(widest, 20);
}

TEST(VannickPictures, BarWindowsAreDiscs123AcrossWithTransparentCorners) {
    for (int id : {cyanBarWindowId, magentaBarWindowId}) {
        const Canvas& window = picture(id);
        for (int y = 0; y < 123; ++y)
            for (int x = 0; x < 123; ++x) {
                // Measured from the middle pixel (61, 61). Between 60.75 and 62.25 either colour
                // is accepted, as the rim has steps, but the four outermost points at distance 61
                // are then required to be dark, so the disc fills the full 123 pixels.
                const double distance = std::hypot(x - 61, y - 61);
                if (distance < 60.75) {
                    EXPECT_EQ(window.get(x, y), windowDark) << id << ": " << x << "," << y;
                }
                if (distance > 62.25) {
                    EXPECT_EQ(window.get(x, y), none) << id << ": " << x << "," << y;
                }
            }
        for (Spot edge : {Spot{0, 61}, Spot{122, 61}, Spot{61, 0}, Spot{61, 122}})
            EXPECT_EQ(window.get(edge.first, edge.second), windowDark) << id;
    }
}

TEST(VannickPictures, DeviationScaleHasFourRingsTwoEachSideOfTheMiddle) {
    const Spots ink = inkOf(picture(deviationScaleId));
    // A hollow ring of 4 by 4 pixels without its corners. Placed at 0, 15, 44 and 59 the rings end
    // at column 62, the picture's last, and lie symmetrically about column 31.
    const Spots ring = {{1, 0}, {2, 0}, {0, 1}, {3, 1}, {0, 2}, {3, 2}, {1, 3}, {2, 3}};
    Spots expected;
    for (int left : {0, 15, 44, 59})
        for (auto [x, y] : ring) expected.insert({left + x, y});
    EXPECT_EQ(ink, expected);
}

TEST(VannickPictures, WindArrowPointsUpOnAShaftInColumn2) {
    const Spots ink = inkOf(picture(windArrowId));
    Spots expected = {{1, 1}, {3, 1}, {0, 2}, {1, 2}, {3, 2}, {4, 2}};  // the head beside the shaft
    for (int y = 0; y < 12; ++y) expected.insert({2, y});
    EXPECT_EQ(ink, expected);
}

// The card's labels stand outward: upright at the top, a quarter turn
// clockwise at the right, upside down at the bottom. Each is the 5x7 text
// turned, exactly, centred at 75 pixels from the card's centre.
TEST(VannickPictures, CompassCardLabelsAreTurnedToStandOutward) {
    const Canvas& card = picture(compassCardId);
    const Spots labels = spotsOf(card, whiteInk);
    struct Label {
        int degrees;
        std::string text;
    };
    // Only multiples of 90 degrees are tested, because a turn by any other angle does not map
    // pixels onto pixels and could not be compared exactly.
    for (const Label& label : {Label{0, "0"}, Label{90, "9"}, Label{180, "18"}, Label{270, "27"}}) {
        const double turn = label.degrees * std::numbers::pi / 180;
        // Gives (80, 5) for 0 degrees, (155, 80) for 90 and (5, 80) for 270. Any other white pixel
        // within 7 of that point is collected too and would break the comparison.
        const double cx = 80 + 75 * std::sin(turn), cy = 80 - 75 * std::cos(turn);
        Spots near;
        for (auto [x, y] : labels)
            if (std::abs(x - cx) <= 7 && std::abs(y - cy) <= 7) near.insert({x, y});
        EXPECT_EQ(normalised(near), quarterTurned(glyphs(label.text), label.degrees / 90)) << label.text;
        int left = 200, right = -1, top = 200, bottom = -1;
        for (auto [x, y] : near)
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
            bottom = std::max(bottom, y);
        // One pixel of play is needed because text of an even width has its middle between two
        // columns: columns 78 to 81 give 79.5 against 80.
        EXPECT_NEAR((left + right) / 2.0, cx, 1.0) << label.text;
        EXPECT_NEAR((top + bottom) / 2.0, cy, 1.0) << label.text;
    }
    // Upside down is not upright: the check above can tell them apart.
    EXPECT_NE(quarterTurned(glyphs("18"), 2), glyphs("18"));
}

TEST(VannickPictures, CompassCardCircleTicksAndInnerCircleLieOnTheirRadii) {
    const Canvas& card = picture(compassCardId);
    std::set<int> twoDegreeSteps;
    for (auto [x, y] : spotsOf(card, cardGrey)) {
        const double distance = std::hypot(x - 80, y - 80);
        const bool inner = nearCircle(distance, 33);
        const bool ringOrTick = distance >= 63.25 && distance <= 70.75;
        EXPECT_TRUE(inner || ringOrTick) << x << "," << y << " at " << distance;
        // Sorts the circle's pixels into 180 sectors of 2 degrees, counted clockwise from the top.
        // Adding 360 keeps the value positive before it is cut to a whole number: the leftmost
        // pixel, at -90 degrees, gives 270 / 2 = 135. A gap in the circle leaves a sector empty,
        // as 2 degrees at radius 64 span over two pixels.
        if (nearCircle(distance, 64))
            twoDegreeSteps.insert(int((std::atan2(x - 80, 80 - y) * 180 / std::numbers::pi + 360) / 2) % 180);
    }
    // The circle is whole.
    EXPECT_EQ(twoDegreeSteps.size(), 180u);
    for (auto [x, y] : spotsOf(card, whiteInk)) {
        const double distance = std::hypot(x - 80, y - 80);
        EXPECT_GT(distance, 70) << x << "," << y;
        EXPECT_LE(distance, 80.75) << x << "," << y;
    }
}

// ---------------------------------------------------------------------------
// Knobs

TEST(VannickPictures, SelectorKnobsShowTheLeverLeftAndRight) {
    const Canvas& left = picture(knobLeverLeftId);
    EXPECT_TRUE(paint_test::sameCanvas(picture(knobLeverRightId), mirrored(left)));
    const Spots brown = spotsOf(left, knobBrown);
    // Without this a picture that lost its knob colour would pass, since the loop below would have
    // nothing to test.
    ASSERT_FALSE(brown.empty());
    for (auto [x, y] : brown) EXPECT_LT(x, 10) << "the knob stands in the left part";
}

TEST(VannickPictures, ModeKnobIsADiscWithADiagonalGroove) {
    const Canvas& knob = picture(modeKnobId);
    // The picture is 25 by 24 pixels, so its middle is column 12 across but falls between rows 11
    // and 12 down.
    for (auto [x, y] : inkOf(knob)) EXPECT_LE(std::hypot(x - 12, y - 11.5), 12.5) << x << "," << y;
    const Spots groove = spotsOf(knob, modeKnobGroove);
    // Requires a groove of some length, so that neither an empty set nor a speck in the middle
    // passes. The check below then admits only pixels whose x + y is 22 to 25, four neighbouring
    // diagonals.
    ASSERT_GE(groove.size(), 20u);
    // From lower left to upper right through the middle.
    for (auto [x, y] : groove) EXPECT_LE(std::abs((x - 12) + (y - 11.5)), 1.5) << x << "," << y;
}

}  // namespace
