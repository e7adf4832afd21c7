/*
 * Checks the painted pictures of the system display against the rules that let them be laid over
 * one another. The whole set is painted once and looked up by id, and the tests compare rows,
 * colours and connected groups of pixels. Positions and ids are partly written out as plain
 * numbers, so a changed constant shows up as a failure. The last two tests look at the built
 * bitmaps and at whether a second painting encodes to the same bytes.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "bitmap_writer.h"
#include "built_pictures.h"
#include "canvas_compare.h"
#include "data_strip.h"
#include "ecam_colours.h"
#include "landing_gear.h"
#include "spoilers.h"
#include "system_display_painting.h"
#include "wheel_page.h"

namespace {

using paint::Canvas;
using paint::Rgb;
using namespace system_display;

constexpr int wheelIds[] = {4096, 4099, 4102, 4105, 4108, 4111, 4114};
// The pictures that end in the data strip; the background, 255, and the spoiler arrows, 4368, have
// none and are left out.
constexpr int pageIds[] = {4096, 4099, 4102, 4105, 4108, 4111, 4114, 4352, 4384, 4400};

// Painted at the first call and kept for the whole run, so the references handed out by picture()
// stay valid across tests.
const std::map<int, Canvas>& pictures() {
    static const std::map<int, Canvas> all = [] {
        std::map<int, Canvas> byId;
        // If an id came twice, emplace would keep the first picture and drop the second silently.
        for (auto& [id, picture] : paintAllPictures()) byId.emplace(id, std::move(picture));
        return byId;
    }();
    return all;
}

// An id that was not painted makes at() throw, which fails the calling test.
const Canvas& picture(int id) { return pictures().at(id); }

// Goes by the width of the first canvas, so the second must be at least as wide.
bool sameRow(const Canvas& a, int rowA, const Canvas& b, int rowB) {
    for (int x = 0; x < a.width(); ++x)
        if (!(a.get(x, rowA) == b.get(x, rowB))) return false;
    return true;
}

// Collects the colours of a box whose four bounds are all inclusive. Transparent pixels are
// skipped, so an empty area gives an empty set.
std::set<Rgb> coloursIn(const Canvas& canvas, int left, int top, int right, int bottom) {
    std::set<Rgb> colours;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (!(canvas.get(x, y) == paint::transparent)) colours.insert(canvas.get(x, y));
    return colours;
}

TEST(OstrelPictures, WheelPicturesDifferOnlyInTheGearArea) {
    const Canvas& first = picture(wheelIds[0]);
    for (int id : wheelIds) {
        for (int y = 0; y < first.height(); ++y) {
            if (y >= gearAreaTop && y <= gearAreaBottom) continue;
            EXPECT_TRUE(sameRow(picture(id), y, first, y)) << id << " row " << y;
        }
    }
    // ... and no two of them alike there.
    for (int a : wheelIds)
        for (int b : wheelIds) {
            // Takes each pair once and skips a picture against itself, which could not differ:
            // seven ids make 21 pairs.
            if (a >= b) continue;
            bool differ = false;
            for (int y = gearAreaTop; y <= gearAreaBottom && !differ; ++y)
                differ = !sameRow(picture(a), y, picture(b), y);
            EXPECT_TRUE(differ) << a << " and " << b;
        }
}

// Around each gear, the doors, triangles and UP LOCK show only in the
// colours of their picture.
TEST(OstrelPictures, EachGearShowsTheColoursOfItsPicture) {
    struct GearBox {
        const char* name;
        int left, top, right, bottom;
    };
    // Each box reaches 24 columns either side of its gear's centre: 94, 40 and 148. The main gear
    // boxes end at column 64 and begin again at 124, which keeps the brake readouts between them
    // out of the count.
    const GearBox gears[] = {{"nose", 70, gearAreaTop, 118, 46},
                             {"left", 16, 47, 64, gearAreaBottom},
                             {"right", 124, 47, 172, gearAreaBottom}};
    // In the order of gearPictures(). The first has green doors under an amber UP LOCK, the fourth
    // amber doors over red triangles, and the last is green throughout.
    const std::set<Rgb> expected[] = {{green, amber}, {amber},        {amber}, {amber, red},
                                      {amber, green}, {amber, green}, {green}};
    for (int k = 0; k < wheelPictureCount; ++k)
        for (const GearBox& box : gears)
            EXPECT_EQ(coloursIn(picture(wheelIds[k]), box.left, box.top, box.right, box.bottom), expected[k])
                << "picture " << k << ", " << box.name << " gear";
}

struct Blob {
    std::set<std::pair<int, int>> pixels;  // (x, y)
    // Rows grow downward, so the lowest pixel has the greatest y; a blob without pixels gives -1.
    int bottom() const {
        int row = -1;
        for (auto [x, y] : pixels) row = std::max(row, y);
        return row;
    }
};

// Pixels grouped by 4-neighbour contact.
std::vector<Blob> blobsOf(std::set<std::pair<int, int>> pixels) {
    // A flood fill that uses up its own copy of the set: a pixel leaves the set as it enters the
    // open list, so it is visited once and lands in one blob.
    std::vector<Blob> blobs;
    while (!pixels.empty()) {
        Blob blob;
        std::vector<std::pair<int, int>> open{*pixels.begin()};
        pixels.erase(pixels.begin());
        while (!open.empty()) {
            const auto [x, y] = open.back();
            open.pop_back();
            blob.pixels.insert({x, y});
            for (auto next : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}})
                if (pixels.erase(next)) open.push_back(next);
        }
        blobs.push_back(std::move(blob));
    }
    return blobs;
}

TEST(OstrelPictures, EachSpoilerArrowStandsOnAMarkOfTheWheelPage) {
    const Canvas& arrows = picture(spoilerArrowsId);
    ASSERT_EQ(arrows.height(), spoilerArrowsHeight);
    std::set<std::pair<int, int>> marks, arrowPixels;
    for (int id : wheelIds) {
        const Canvas& wheel = picture(id);
        for (int y = 0; y < arrows.height(); ++y)
            for (int x = 0; x < arrows.width(); ++x) {
                // Row y of the arrows picture lies over screen row 126 + y of the wheel page.
                const Rgb below = wheel.get(x, spoilerArrowsTop + y);
                const Rgb above = arrows.get(x, y);
                if (!(below == paint::transparent)) {
                    // In these rows the wheel page has nothing but the marks,
                    // and the arrows picture repeats them exactly.
                    EXPECT_EQ(below, green) << id << ": " << x << "," << y;
                    EXPECT_EQ(above, below) << id << ": " << x << "," << y;
                    // The set merges the same mark seen on all seven wheel pictures.
                    marks.insert({x, y});
                } else if (!(above == paint::transparent)) {
                    EXPECT_EQ(above, green) << x << "," << y;
                    // Mark pixels are kept out of this set. The arrows touch their marks, so
                    // together they would join into one blob.
                    arrowPixels.insert({x, y});
                }
            }
    }
    const std::vector<Blob> markBlobs = blobsOf(marks);
    const std::vector<Blob> arrowBlobs = blobsOf(arrowPixels);
    // Marks are 9 columns wide at a pitch of 16, so neighbours do not touch and the count of blobs
    // is the count of marks.
    ASSERT_EQ(markBlobs.size(), std::size_t(spoilerCount));
    ASSERT_EQ(arrowBlobs.size(), std::size_t(spoilerCount));
    std::set<const Blob*> carried;
    for (const Blob& arrow : arrowBlobs) {
        const int base = arrow.bottom();
        const Blob* under = nullptr;
        int left = arrows.width(), right = -1;
        for (auto [x, y] : arrow.pixels) {
            // The shaft's lowest row alone decides what the arrow stands on; the head is wider
            // than the shaft and would distort the centring below.
            if (y != base) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            // Every pixel of the arrow's base rests on a mark pixel.
            const Blob* mark = nullptr;
            for (const Blob& candidate : markBlobs)
                if (candidate.pixels.contains({x, y + 1})) mark = &candidate;
            ASSERT_NE(mark, nullptr) << "arrow base pixel " << x << "," << y << " floats";
            // From the second base pixel on, the mark must be the same one, so an arrow may not
            // straddle two.
            if (under) {
                EXPECT_EQ(mark, under);
            }
            under = mark;
        }
        // A blob has at least one pixel in its lowest row, and a missing mark has already ended
        // the test, so `under` is set here. Ten arrows on ten different marks leave no mark bare.
        EXPECT_TRUE(carried.insert(under).second) << "two arrows on one mark";
        // Centred on its mark.
        int markLeft = arrows.width(), markRight = -1;
        for (auto [x, y] : under->pixels)
            markLeft = std::min(markLeft, x), markRight = std::max(markRight, x);
        // Comparing sums avoids halving: the first mark covers columns 6 to 14 and its shaft 9 to
        // 11, and both sums are 20.
        EXPECT_EQ(left + right, markLeft + markRight) << "arrow over columns " << left << ".." << right;
    }
}

TEST(OstrelPictures, SpoilerMarksLieInAShallowArcBetweenRows146And158) {
    const auto marks = spoilerMarks();
    for (int i = 0; i < spoilerCount; ++i) {
        const SpoilerMark& mark = marks[i];
        const SpoilerMark& mirror = marks[spoilerCount - 1 - i];
        EXPECT_GE(mark.row, 146);
        EXPECT_LE(mark.row, 158);
        EXPECT_EQ(mark.row, mirror.row) << i;
        // Mirrored marks leave equal margins: the outermost start at columns 6 and 174, and 6 +
        // 174 + 9 = 189.
        EXPECT_EQ(mark.left + mirror.left + markWidth, 189) << i;
        // Rising from the fuselage to the wing tips.
        if (i > 0 && i < spoilerCount / 2) {
            // The left wing's rows are 146, 151, 155, 157 and 158. Equal neighbours are accepted
            // too, since the parabola flattens toward the root and is rounded to whole rows.
            EXPECT_GE(mark.row, marks[i - 1].row) << i;
        }
    }
    EXPECT_EQ(marks.front().row, 146);
    EXPECT_EQ(marks[spoilerCount / 2 - 1].row, 158);
}

TEST(OstrelPictures, EveryPageEndsInTheSameDataStrip) {
    const Canvas& reference = picture(pageIds[0]);
    // Without this check, strips that were blank on every page would pass the comparison below.
    ASSERT_EQ(coloursIn(reference, 0, dataStripTop, 188, 188), (std::set<Rgb>{white, green, amber, cyan}));
    for (int id : pageIds)
        for (int y = dataStripTop; y < reference.height(); ++y)
            EXPECT_TRUE(sameRow(picture(id), y, reference, y)) << id << " row " << y;
}

TEST(OstrelPictures, BackgroundCoversAndPagesLetItShowThrough) {
    EXPECT_EQ(paint_test::coloursOf(picture(backgroundId)), std::set<Rgb>{paint::opaqueBlack});
    for (int id : pageIds) {
        const std::set<Rgb> colours = paint_test::coloursOf(picture(id));
        EXPECT_TRUE(colours.contains(paint::transparent)) << id;
        // Black belongs to the background picture; an opaque black pixel in a page would cover
        // what lies beneath it.
        EXPECT_FALSE(colours.contains(paint::opaqueBlack)) << id;
    }
}

TEST(OstrelPictures, WheelPicturesOutsideTheTableAreRefused) {
    // The nearest numbers on either side of the valid range 0 to 6.
    EXPECT_THROW(paintWheelPage(-1), std::out_of_range);
    EXPECT_THROW(paintWheelPage(wheelPictureCount), std::out_of_range);
}

TEST(OstrelPictures, BuiltBitmapsAreTheListedIdsIn8BitsAtTheirSizes) {
    // Ids and sizes are written out rather than taken from the constants, so a change to either
    // has to be made here as well. The arrows picture is the one that is not square.
    const std::map<int, paint_test::PictureSize> sizes = {
        {255, {189, 189}},  {4096, {189, 189}}, {4099, {189, 189}}, {4102, {189, 189}},
        {4105, {189, 189}}, {4108, {189, 189}}, {4111, {189, 189}}, {4114, {189, 189}},
        {4352, {189, 189}}, {4368, {189, 40}},  {4384, {189, 189}}, {4400, {189, 189}}};
    paint_test::expectBuiltPictures(SYSTEM_DISPLAY_PICTURES_DIR, SYSTEM_DISPLAY_RESOURCE_SCRIPT, sizes,
                                    pictures());
}

TEST(OstrelPictures, PaintingAgainGivesTheSameFiles) {
    // One side is painted afresh and the other comes from the stored set, so a drawing that
    // depended on state left by an earlier run would show here.
    for (const auto& [id, again] : paintAllPictures())
        EXPECT_EQ(paint::encodeBitmap(again), paint::encodeBitmap(picture(id))) << id;
}

}  // namespace
