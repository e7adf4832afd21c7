/*
 * Checks the painted bitmaps pixel by pixel against the band table, the scale and the written
 * files. The parameterised tests paint one picture of one half per case and read back pointer,
 * plate and colours; the plate's rows are found first, so that green digits are not taken for the
 * pointer. Rows are given as gauge rows of the upper half and turned into picture rows by
 * localRow, so one expectation serves both halves. The later tests compare pictures with each
 * other, check the band table itself, and match identifiers and bytes with the build's output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "bitmap_reader.h"
#include "bitmap_writer.h"
#include "canvas_compare.h"
#include "resource_script.h"
#include "scale.h"
#include "vertical_speed_painting.h"

namespace {

using paint::Canvas;
using paint::Rgb;
using namespace vertical_speed;

// The painting code keeps its greys in an unnamed namespace, so they are repeated here; a grey
// changed in one place alone makes the colour tests fail.
constexpr Rgb backgroundGrey{81, 81, 81}, backgroundTick{203, 203, 203};
constexpr Rgb dimGrey{73, 73, 73}, dimTick{195, 195, 195};

const std::set<Rgb> allGreys{backgroundGrey, backgroundTick,  dimGrey,      dimTick,
                             {65, 65, 65},   {186, 186, 186}, {56, 56, 56}, {178, 178, 178}};

// The printed digits are pointerGreen too, so this holds for them as well; a caller looking for
// the line must leave out the plate's rows.
bool isPointer(Rgb c) { return c == pointerGreen || c == pointerEdgeGreen || c == pointerAmber; }

enum class Half { upper, lower };

const char* nameOf(Half half) { return half == Half::upper ? "upper" : "lower"; }

Canvas paint(Half half, int picture) {
    return half == Half::upper ? paintUpperPointer(picture) : paintLowerPointer(picture);
}

// Local row of a gauge row of the upper half, in the picture of either half.
int localRow(Half half, int gaugeRow) {
    // Gauge row 57 is row 57 - 1 = 56 of the upper picture and row 118 - 57 - 59 = 2 of the lower
    // one.
    return half == Half::upper ? gaugeRow - upperFirstRow : (2 * zeroRow - gaugeRow) - lowerFirstRow;
}

// One opaque black pixel is enough to count a row, so digit rows belong to the plate as well; the
// transparent colour is a different value and does not count.
std::set<int> plateRows(const Canvas& canvas) {
    std::set<int> rows;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.get(x, y) == paint::opaqueBlack) rows.insert(y);
    return rows;
}

// Leaves out the plate's rows whole. No part of the line is lost by that, since the plate ends one
// row before the pointer's left end and the line runs away from it.
std::set<int> pointerRowsInColumn(const Canvas& canvas, int x) {
    const std::set<int> plate = plateRows(canvas);
    std::set<int> rows;
    for (int y = 0; y < canvas.height(); ++y)
        if (isPointer(canvas.get(x, y)) && !plate.contains(y)) rows.insert(y);
    return rows;
}

// Mirroring reverses the order, which the set hides: rows 41 to 42 become 40 and 41 in the upper
// picture, 18 and 17 in the lower.
std::set<int> localRows(Half half, RowSpan span) {
    std::set<int> rows;
    for (int row = span.first; row <= span.last; ++row) rows.insert(localRow(half, row));
    return rows;
}

// Pictures 0 and 1 have no band and make this throw, so the tests handle them before they call it.
const PointerBand& bandOf(int picture) {
    for (const PointerBand& band : pointerBands)
        if (band.picture == picture) return band;
    throw std::out_of_range("no band");
}

bool numbered(int picture) { return picture >= 3 && picture <= 25; }

struct PictureCase {
    Half half;
    int picture;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << nameOf(c.half) << " picture " << c.picture; }

std::vector<PictureCase> everyPointerPicture() {
    std::vector<PictureCase> cases;
    for (Half half : {Half::upper, Half::lower})
        for (int k = 0; k < pictureCount; ++k) cases.push_back({half, k});
    return cases;
}

// GoogleTest wants unique names made of letters, digits and underscores; half and number give
// upper0 to lower27.
std::string caseName(const testing::TestParamInfo<PictureCase>& info) {
    return std::string(nameOf(info.param.half)) + std::to_string(info.param.picture);
}

class PointerPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(PointerPicture, PointerRunsFromTheLeftEndRowsToTheRightEndRows) {
    const auto [half, k] = GetParam();
    const Canvas canvas = paint(half, k);
    if (k == noPointerPicture) {
        for (int x = 0; x < stripWidth; ++x) EXPECT_TRUE(pointerRowsInColumn(canvas, x).empty());
        return;
    }
    const RowSpan zero{zeroRow, zeroRow};
    // The zero mark has no band; it lies level on row 59, so both ends use that row.
    const RowSpan left = k == zeroMarkPicture ? zero : bandOf(k).leftEnd;
    const RowSpan right = k == zeroMarkPicture ? zero : bandOf(k).rightEnd;
    EXPECT_EQ(pointerRowsInColumn(canvas, 0), localRows(half, left));
    EXPECT_EQ(pointerRowsInColumn(canvas, stripWidth - 1), localRows(half, right));
}

TEST_P(PointerPicture, PointerIsOnePixelThickAndUnbroken) {
    const auto [half, k] = GetParam();
    if (k == noPointerPicture) return;
    const Canvas canvas = paint(half, k);
    std::set<int> allRows;
    int pixels = 0;
    std::set<int> previous;
    for (int x = 0; x < stripWidth; ++x) {
        const std::set<int> rows = pointerRowsInColumn(canvas, x);
        ASSERT_FALSE(rows.empty()) << "column " << x;
        // Rows of one column are consecutive and touch those of the column before.
        EXPECT_EQ(*rows.rbegin() - *rows.begin() + 1, int(rows.size())) << "column " << x;
        if (!previous.empty()) {
            // Whichever difference fits the slope is the larger one. Rows 17 then 18 give max(1,
            // -1) = 1, a row in common gives 0 or less, and a skipped row gives 2 or more.
            const int gap = std::max(*rows.begin() - *previous.rbegin(), *previous.begin() - *rows.rbegin());
            EXPECT_LE(gap, 1) << "break before column " << x;
        }
        pixels += int(rows.size());
        allRows.insert(rows.begin(), rows.end());
        previous = rows;
    }
    // One pixel in every row of a steep pointer, in every column of a flat one.
    const int spannedRows = *allRows.rbegin() - *allRows.begin() + 1;
    // Picture 24 spans rows 13 to 33, 21 rows over 11 columns, so 21 pixels; picture 2 spans two
    // rows and needs 11. A thicker line would have more.
    EXPECT_EQ(pixels, std::max(spannedRows, stripWidth));
}

TEST_P(PointerPicture, NumberPlateOnlyInPictures3To25JustBesideTheLeftEnd) {
    const auto [half, k] = GetParam();
    const Canvas canvas = paint(half, k);
    const std::set<int> rows = plateRows(canvas);
    if (!numbered(k)) {
        EXPECT_TRUE(rows.empty());
        return;
    }
    // Nine rows between the pointer's left end and the plate's far side.
    const int nearRow = bandOf(k).leftEnd.first - 1;
    const int farRow = nearRow - (numberPlateHeight - 1);
    // Mirroring swaps the two ends, so the smaller row is the top. For picture 3, rows 54 and 46
    // are 53 and 45 in the upper picture and 5 and 13 in the lower, giving tops 45 and 5.
    const int top = std::min(localRow(half, nearRow), localRow(half, farRow));
    std::set<int> expected;
    for (int y = top; y < top + numberPlateHeight; ++y) expected.insert(y);
    ASSERT_EQ(rows, expected);
    for (int y = top; y < top + numberPlateHeight; ++y) {
        int green = 0;
        for (int x = 0; x < stripWidth; ++x) {
            const Rgb c = canvas.get(x, y);
            EXPECT_TRUE(c == paint::opaqueBlack || c == pointerGreen) << x << "," << y;
            green += c == pointerGreen;
        }
        // Digits seven rows high, with a black row above and below.
        const bool digitRow = y > top && y < top + numberPlateHeight - 1;
        EXPECT_EQ(green > 0, digitRow) << "row " << y;
    }
}

// Scale and tick greys of each picture.
std::set<Rgb> greysOf(Half half, int k) {
    if (half == Half::upper)
        return k == 0 ? std::set<Rgb>{dimGrey, dimTick} : std::set<Rgb>{backgroundGrey, backgroundTick};
    if (k == 0) return {{65, 65, 65}, {186, 186, 186}};
    if (k == 1) return {{56, 56, 56}, {178, 178, 178}};
    return {dimGrey, dimTick};
}

TEST_P(PointerPicture, UsesItsOwnGreysAndNoOtherColours) {
    const auto [half, k] = GetParam();
    std::set<Rgb> usedGreys, others;
    for (Rgb c : paint_test::coloursOf(paint(half, k))) (allGreys.contains(c) ? usedGreys : others).insert(c);
    EXPECT_EQ(usedGreys, greysOf(half, k));
    std::set<Rgb> allowed{paint::transparent};
    if (numbered(k)) allowed.insert(paint::opaqueBlack);
    if (k == amberPicture) allowed.insert(pointerAmber);
    // The edge green is allowed but not required: a level line such as the zero mark has no pixel
    // away from the ideal line.
    if (k != noPointerPicture && k != amberPicture) allowed.insert({pointerGreen, pointerEdgeGreen});
    for (Rgb c : others) EXPECT_TRUE(allowed.contains(c)) << c;
    EXPECT_TRUE(others.contains(paint::transparent));
    if (k == amberPicture) {
        EXPECT_TRUE(others.contains(pointerAmber));
    }
    if (k != noPointerPicture && k != amberPicture) {
        EXPECT_TRUE(others.contains(pointerGreen));
    }
}

INSTANTIATE_TEST_SUITE_P(Pelmar, PointerPicture, testing::ValuesIn(everyPointerPicture()), caseName);

TEST(PelmarPictures, LowerPicturesMirrorTheUpperOnesWithUprightNumbers) {
    // Indexed by picture: 0 without pointer, 1 for the zero mark, 2 for the rest. Each maps an
    // upper grey to the lower half's grey at the mirrored place.
    const std::map<Rgb, Rgb> upperToLower[] = {
        {{dimGrey, {65, 65, 65}}, {dimTick, {186, 186, 186}}},
        {{backgroundGrey, {56, 56, 56}}, {backgroundTick, {178, 178, 178}}},
        {{backgroundGrey, dimGrey}, {backgroundTick, dimTick}}};
    for (int k = 0; k < pictureCount; ++k) {
        const Canvas upper = paintUpperPointer(k);
        const Canvas lower = paintLowerPointer(k);
        const auto& recolour = upperToLower[std::min(k, 2)];
        const std::set<int> upperPlate = plateRows(upper);
        const std::set<int> lowerPlate = plateRows(lower);
        ASSERT_EQ(upperPlate.size(), lowerPlate.size()) << k;
        for (int y = 0; y < upper.height(); ++y) {
            if (upperPlate.contains(y)) continue;
            for (int x = 0; x < stripWidth; ++x) {
                Rgb expected = upper.get(x, y);
                if (auto found = recolour.find(expected); found != recolour.end()) expected = found->second;
                EXPECT_EQ(lower.get(x, pointerPictureHeight - 1 - y), expected) << k << ": " << x << "," << y;
            }
        }
        // Pictures without a plate end here; begin of their empty sets must not be dereferenced.
        if (upperPlate.empty()) continue;
        // Both plates are read from the top down, so digits flipped along with the scale would
        // show up here.
        for (int i = 0; i < numberPlateHeight; ++i)
            for (int x = 0; x < stripWidth; ++x)
                EXPECT_EQ(lower.get(x, *lowerPlate.begin() + i), upper.get(x, *upperPlate.begin() + i))
                    << k << ": plate row " << i;
    }
}

// Copies the plate rows of a picture, to compare the printed numbers.
std::vector<Rgb> plateOf(const Canvas& canvas) {
    // Only pixels are kept, not row numbers, so plates at different heights can compare equal.
    std::vector<Rgb> pixels;
    for (int y : plateRows(canvas))
        for (int x = 0; x < stripWidth; ++x) pixels.push_back(canvas.get(x, y));
    return pixels;
}

// Works in both directions: pictures 4 and 5 both print 3 and pictures 10 and 11 both print 8,
// while the other pairs must differ.
TEST(PelmarPictures, PlatesLookAlikeExactlyWhenTheyPrintTheSameNumber) {
    for (int a = 3; a <= 25; ++a)
        for (int b = a + 1; b <= 25; ++b)
            EXPECT_EQ(plateOf(paintUpperPointer(a)) == plateOf(paintUpperPointer(b)),
                      bandOf(a).number == bandOf(b).number)
                << a << " and " << b;
}

TEST(PelmarPictures, PanelShowsThroughBesideTheScale) {
    // Pure black stays where the panel beneath must show: above and beside the
    // grey band, away from the pointer and the number plate.
    const Canvas canvas = paintUpperPointer(26);
    for (int y = 0; y < canvas.height(); ++y) {
        const int row = y + upperFirstRow;
        // Starts just right of the band: at column 0 above row 10, and past the last column where
        // the band is full width.
        for (int x = scaleWidthAt(row); x < stripWidth; ++x)
            if (!isPointer(canvas.get(x, y))) {
                EXPECT_EQ(canvas.get(x, y), paint::transparent) << x << "," << y;
            }
    }
}

struct ScaleRow {
    int row;
    int width;
    int tick;
};

TEST(PelmarPictures, BackgroundScaleWidensNarrowsAndCarriesTheTicks) {
    const Canvas background = paintBackground();
    ASSERT_EQ(background.width(), 11);
    ASSERT_EQ(background.height(), 119);
    // Row 17 has width (17 - 10) / 2 + 1 = 4 and so has its mirror, row 101, where 108 - 101 is
    // again 7.
    const ScaleRow rows[] = {{0, 0, 0},   {9, 0, 0},   {10, 1, 0},  {11, 1, 0},  {12, 2, 0},  {17, 4, 2},
                             {23, 7, 3},  {28, 10, 0}, {29, 10, 2}, {30, 11, 0}, {35, 11, 3}, {47, 11, 2},
                             {58, 11, 0}, {59, 11, 3}, {60, 11, 0}, {71, 11, 2}, {83, 11, 3}, {88, 11, 0},
                             {89, 10, 2}, {90, 10, 0}, {95, 7, 3},  {101, 4, 2}, {107, 1, 0}, {108, 1, 0},
                             {109, 0, 0}, {118, 0, 0}};
    for (const ScaleRow& expected : rows) {
        for (int x = 0; x < 11; ++x) {
            const Rgb want = x < expected.tick    ? backgroundTick
                             : x < expected.width ? backgroundGrey
                                                  : paint::transparent;
            EXPECT_EQ(background.get(x, expected.row), want) << x << "," << expected.row;
        }
    }
    for (int row = 0; row < 119; ++row)
        for (int x = 0; x < 11; ++x) EXPECT_EQ(background.get(x, row), background.get(x, 118 - row)) << row;
    EXPECT_EQ(paint_test::coloursOf(background),
              (std::set<Rgb>{paint::transparent, backgroundGrey, backgroundTick}));
}

TEST(PelmarBands, NumberIsTheLowerBoundInHundredsToTheNearestWhole) {
    for (const PointerBand& band : pointerBands) {
        if (!numbered(band.picture)) {
            EXPECT_EQ(band.number, noNumber) << band.picture;
            continue;
        }
        // Adding 50 before the whole-number division rounds to the nearest hundred: 250 gives 300
        // / 100 = 3, 1166 gives 1216 / 100 = 12.
        EXPECT_EQ(band.number, (band.lowestRate + 50) / 100) << band.picture;
    }
}

TEST(PelmarBands, LeftEndClimbsTwoRowsAPictureAndMeetsTheTicks) {
    for (const PointerBand& band : pointerBands) {
        // Two rows a picture would put picture 26 at row 9, above the scale, which starts at row
        // 10; the rule is checked only up to 24.
        if (band.picture <= 24) {
            EXPECT_EQ(band.leftEnd.first, zeroRow - 2 * (band.picture - 1)) << band.picture;
        }
        // 500, 1,000, ... 2,500 ft/min start on a tick of the scale.
        if (band.lowestRate % 500 == 0 && band.lowestRate <= 2500) {
            EXPECT_GT(tickLengthAt(band.leftEnd.first), 0) << band.picture;
        }
    }
    // Bands may not overlap, or the gauge's lookup, which takes the first match, would never reach
    // the later picture for a shared rate.
    for (std::size_t i = 1; i < pointerBands.size(); ++i)
        EXPECT_GT(pointerBands[i].lowestRate, pointerBands[i - 1].highestRate);
}

TEST(PelmarPictures, PicturesOutsideTheSetAreRefused) {
    EXPECT_THROW(paintUpperPointer(pictureCount), std::out_of_range);
    EXPECT_THROW(paintLowerPointer(-1), std::out_of_range);
}

TEST(PelmarPictures, ResourceScriptListsExactlyThePaintedBitmaps) {
    std::set<int> painted;
    for (const auto& [id, picture] : paintAllPictures()) {
        EXPECT_TRUE(painted.insert(id).second) << id;
        EXPECT_EQ(picture.width(), 11) << id;
        EXPECT_EQ(picture.height(), id == backgroundId ? 119 : 59) << id;
    }
    EXPECT_EQ(painted.size(), 57u);
    EXPECT_TRUE(painted.contains(8189) && painted.contains(8270) && painted.contains(12285) &&
                painted.contains(12366));
    EXPECT_EQ(paint_test::bitmapIdsInResourceScript(VERTICAL_SPEED_RESOURCE_SCRIPT), painted);
}

TEST(PelmarPictures, WrittenBitmapsAreTheSameOnEveryRun) {
    const auto first = paintAllPictures();
    const auto second = paintAllPictures();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        const auto bytes = paint::encodeBitmap(first[i].picture);
        EXPECT_EQ(bytes, paint::encodeBitmap(second[i].picture)) << first[i].id;
        // The build's own output folder holds the same files.
        const auto path =
            std::filesystem::path(VERTICAL_SPEED_PICTURES_DIR) / (std::to_string(first[i].id) + ".bmp");
        // Byte for byte, so painting code changed without writing the pictures again fails here.
        EXPECT_EQ(paint_test::readFile(path), bytes) << path;
    }
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::path(VERTICAL_SPEED_PICTURES_DIR) / "contact_sheet.png"));
}

}  // namespace
