#include "shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>

#include "canvas_compare.h"
#include "test_shapes.h"

namespace {

using paint::Canvas;
using paint::Point;
using paint::Rgb;

constexpr Rgb ground{20, 30, 40};
constexpr Rgb ink{250, 120, 10};

// column -> rows set in that column
std::map<int, std::vector<int>> rowsByColumn(const Canvas& canvas, Rgb colour) {
    // Columns without a pixel of the colour get no entry, so the map's size counts the columns
    // touched. The rows within a column come out in ascending order.
    std::map<int, std::vector<int>> rows;
    for (int x = 0; x < canvas.width(); ++x)
        for (int y = 0; y < canvas.height(); ++y)
            if (canvas.get(x, y) == colour) rows[x].push_back(y);
    return rows;
}

// The same grouping with the axes exchanged, for steep lines, which advance one row at a time.
std::map<int, std::vector<int>> columnsByRow(const Canvas& canvas, Rgb colour) {
    std::map<int, std::vector<int>> columns;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.get(x, y) == colour) columns[y].push_back(x);
    return columns;
}

struct Shape {
    std::string name;
    std::function<void(Canvas&)> draw;
};

// gtest finds this by argument-dependent lookup, so a failure names the shape instead of dumping
// its bytes.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class ExactColour : public testing::TestWithParam<Shape> {};

TEST_P(ExactColour, EveryPixelIsEitherUntouchedOrTheShapeColour) {
    Canvas canvas(40, 30);
    canvas.fill(ground);
    GetParam().draw(canvas);
    // A blended edge would add a colour to the set and a shape that drew nothing would remove one,
    // so either fails.
    EXPECT_EQ(paint_test::coloursOf(canvas), (std::set<Rgb>{ground, ink}));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ExactColour,
    testing::Values(Shape{"steepLine",
                          [](Canvas& c) {
                              paint::drawLine(c, {3, 2}, {11.3, 27.8}, ink);
                          }},
                    Shape{"flatLine",
                          [](Canvas& c) {
                              paint::drawLine(c, {1, 20}, {38, 13}, ink);
                          }},
                    Shape{"polygon",
                          [](Canvas& c) {
                              const Point corners[] = {{5, 3}, {33, 8}, {21, 26}, {2.5, 17.2}};
                              paint::fillPolygon(c, corners, ink);
                          }},
                    Shape{"arc",
                          [](Canvas& c) {
                              // Angle 0 points up, so this arc runs over the top, from about (5.3,
                              // 19.5) through (20, 11) to (34.7, 19.5).
                              paint::strokeArc(c, {20, 28}, 17, -60, 60, ink);
                          }},
                    Shape{"thickArc",
                          [](Canvas& c) {
                              paint::strokeArc(c, {20, 15}, 9, 0, 270, ink, 2.0);
                          }},
                    Shape{"disc",
                          [](Canvas& c) {
                              paint::fillCircle(c, {20, 15}, 10.5, ink);
                          }},
                    Shape{"rectangle", [](Canvas& c) { paint::drawRect(c, 2, 3, 30, 20, ink); }},
                    Shape{"arrow",
                          [](Canvas& c) {
                              paint::fillPolygon(c, paint::arrowOutline({20, 2}, 20, {6, 8, 12, 2}), ink);
                          }}),
    [](const testing::TestParamInfo<Shape>& shape) { return shape.param.name; });

struct LineCase {
    Point from;
    Point to;
    int firstMajor;  // first and last row (steep) or column (flat) covered
    int lastMajor;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << "(" << c.from.x << "," << c.from.y << ") to (" << c.to.x << "," << c.to.y << ")";
}

class OnePixelLine : public testing::TestWithParam<LineCase> {};

TEST_P(OnePixelLine, HasOnePixelPerStepAndIsConnected) {
    const LineCase line = GetParam();
    Canvas canvas(50, 50);
    paint::drawLine(canvas, line.from, line.to, ink);
    // The comparison is strict, so an exact diagonal counts as flat and is grouped by column.
    const bool steep = std::abs(line.to.y - line.from.y) > std::abs(line.to.x - line.from.x);
    const auto byMajor = steep ? columnsByRow(canvas, ink) : rowsByColumn(canvas, ink);
    // Fatal because begin() and rbegin() are dereferenced next.
    ASSERT_FALSE(byMajor.empty());
    EXPECT_EQ(byMajor.begin()->first, line.firstMajor);
    EXPECT_EQ(byMajor.rbegin()->first, line.lastMajor);
    // With both ends already checked, this count proves that no row or column between them was
    // left out: rows 1 to 25 need 25 entries.
    EXPECT_EQ(int(byMajor.size()), line.lastMajor - line.firstMajor + 1);
    // Starting from the first pixel itself makes the first gap 0, so the loop needs no special
    // case.
    int previous = byMajor.begin()->second.front();
    for (const auto& [major, minors] : byMajor) {
        ASSERT_EQ(minors.size(), 1u) << "at " << major;
        EXPECT_LE(std::abs(minors.front() - previous), 1) << "gap at " << major;
        previous = minors.front();
        // The pixel is the nearest to the ideal line.
        const double t = steep ? (major - line.from.y) / (line.to.y - line.from.y)
                               : (major - line.from.x) / (line.to.x - line.from.x);
        // For (0, 29) to (10, 41.5), row 42 gives t = 13 / 12.5 = 1.04 and an ideal column of
        // 10.4, so column 10 passes. t may thus go slightly past 1 at an end that lies between
        // rows.
        const double ideal =
            steep ? line.from.x + t * (line.to.x - line.from.x) : line.from.y + t * (line.to.y - line.from.y);
        // The small allowance absorbs rounding where the line runs exactly halfway between two
        // pixels.
        EXPECT_LE(std::abs(minors.front() - ideal), 0.5 + 1e-9) << "at " << major;
    }
}

// An end halfway between two rows widens the range outwards: from 11.5 to 31.5 the line covers
// rows 11 to 32.
INSTANTIATE_TEST_SUITE_P(Lines, OnePixelLine,
                         testing::Values(LineCase{{0, 5}, {10, 5}, 0, 10},         // level
                                         LineCase{{4, 0}, {4, 20}, 0, 20},         // upright
                                         LineCase{{0, 0}, {10, 10}, 0, 10},        // diagonal
                                         LineCase{{0, 29}, {10, 41.5}, 29, 42},    // end between rows
                                         LineCase{{0, 11.5}, {10, 31.5}, 11, 32},  // both ends so
                                         LineCase{{10, 3}, {0, 9}, 0, 10},         // drawn right to left
                                         LineCase{{2, 25}, {9, 1}, 1, 25},         // drawn upwards
                                         LineCase{{0, 0}, {10, 1}, 0, 10},         // halfway at x = 5
                                         LineCase{{0, 0}, {24.5, 29}, 0, 29}));    // off the grid

// The nearest-pixel check above accepts either neighbour in a tie, so the direction is settled
// here. At x = 5 the flat line is at y = 0.5, as near to row 0 as to row 1, and row 1 has to win.
TEST(DrawLine, HalfwayPixelsGoRightOrDown) {
    Canvas flat(11, 3);
    paint::drawLine(flat, {0, 0}, {10, 1}, ink);  // exactly halfway at x = 5
    EXPECT_EQ(flat.get(5, 1), ink);
    EXPECT_EQ(flat.get(5, 0), paint::transparent);

    Canvas steep(3, 11);
    paint::drawLine(steep, {0, 0}, {1, 10}, ink);  // exactly halfway at y = 5
    EXPECT_EQ(steep.get(1, 5), ink);
    EXPECT_EQ(steep.get(0, 5), paint::transparent);
}

TEST(DrawLine, AnEndBetweenTwoRowsLightsBothInTheEndColumn) {
    Canvas canvas(11, 50);
    paint::drawLine(canvas, {0, 29}, {10, 41.5}, ink);
    // The line is steep, as 12.5 exceeds 10. Rows 41 and 42 have ideal columns 9.6 and 10.4, which
    // both round to 10, while row 30 is already at 0.8 and so leaves column 0 to row 29.
    EXPECT_EQ(rowsByColumn(canvas, ink)[10], (std::vector<int>{41, 42}));
    EXPECT_EQ(rowsByColumn(canvas, ink)[0], (std::vector<int>{29}));
}

TEST(FillPolygon, CoversItsOwnOutlineAndItsInside) {
    const std::vector<Point> corners{{5, 2}, {25, 9}, {12, 24}, {5, 2}};
    Canvas outline(30, 30), filled(30, 30);
    paint::drawPolyline(outline, corners, ink);
    // The list repeats its first corner to close the polyline. The polygon gets just the three
    // distinct corners and has to close itself.
    paint::fillPolygon(filled, std::span(corners).first(3), ink);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (outline.get(x, y) == ink) {
                EXPECT_EQ(filled.get(x, y), ink) << x << "," << y;
            }
    EXPECT_EQ(filled.get(14, 11), ink);                 // well inside
    EXPECT_EQ(filled.get(24, 20), paint::transparent);  // well outside
}

TEST(FillPolygon, TriangleWithCornersOnPixelCentresSetsExactlyItsPixels) {
    // Apex (5,0), base on row 5 from column 0 to 10: each row y spans 5 - y .. 5 + y.
    Canvas canvas(11, 7);
    const Point corners[] = {{5, 0}, {10, 5}, {0, 5}};
    paint::fillPolygon(canvas, corners, ink);
    // Row 2, for example, must be set from column 3 to 7 and row 6 not at all. The slanted edges
    // run through pixel centres, so this also fixes that a centre lying on an edge counts as
    // inside.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(canvas.get(x, y) == ink, y <= 5 && std::abs(x - 5) <= y) << x << "," << y;
}

TEST(Circles, RingLiesWithinHalfAPixelOfTheRadiusAndGoesAllRound) {
    Canvas canvas(41, 41);
    const Point centre{20, 20};
    paint::strokeCircle(canvas, centre, 15, ink);
    std::set<int> octants;
    for (int y = 0; y < 41; ++y) {
        for (int x = 0; x < 41; ++x) {
            if (!(canvas.get(x, y) == ink)) continue;
            const double distance = std::hypot(x - centre.x, y - centre.y);
            // Accepts distances from 14.25 to 15.75.
            EXPECT_NEAR(distance, 15, 0.75) << x << "," << y;
            // Adding pi moves the angle to the range 0 to 2 pi, and dividing by pi / 4 numbers the
            // octants. A pixel straight left of the centre has the angle pi and comes out as 8,
            // which the remainder folds back to 0.
            octants.insert(int(std::floor((std::atan2(y - centre.y, x - centre.x) + std::numbers::pi) /
                                          (std::numbers::pi / 4))) %
                           8);
        }
    }
    EXPECT_EQ(octants.size(), 8u);
}

TEST(Circles, ArcAnglesRunClockwiseFromUp) {
    Canvas canvas(41, 41);
    paint::strokeArc(canvas, {20, 20}, 15, 80, 100, ink);  // around three o'clock
    // The other three points are where the arc would land under another convention: left if angles
    // ran anticlockwise from up, bottom or top if they were counted from three o'clock.
    EXPECT_EQ(canvas.get(35, 20), ink);
    EXPECT_EQ(canvas.get(5, 20), paint::transparent);
    EXPECT_EQ(canvas.get(20, 5), paint::transparent);
    EXPECT_EQ(canvas.get(20, 35), paint::transparent);
}

TEST(Circles, DiscHoldsThePixelsWithinItsRadius) {
    Canvas canvas(21, 21);
    paint::fillCircle(canvas, {10, 10}, 6, ink);
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            const double distance = std::hypot(x - 10, y - 10);
            // Pixels between 5.5 and 6.5 from the centre may go either way, such as (14, 14) at
            // about 5.66, so the test does not fix how the rim is rounded.
            if (distance < 5.5) {
                EXPECT_EQ(canvas.get(x, y), ink) << x << "," << y;
            }
            if (distance > 6.5) {
                EXPECT_EQ(canvas.get(x, y), paint::transparent) << x << "," << y;
            }
        }
    }
}

TEST(Arrow, PointsAlongItsHeading) {
    const paint::ArrowShape shape{4, 4, 6, 0};
    struct Case {
        double heading;
        Point tailEnd;  // expected far end of the shaft from a tip at (10, 10)
    };
    // The tail lies 4 + 6 = 10 behind the tip, opposite to the heading: at 90 the arrow points
    // right, so the tail is at (0, 10).
    for (const Case c : {Case{0, {10, 20}}, Case{90, {0, 10}}, Case{180, {10, 0}}, Case{270, {20, 10}}}) {
        const auto outline = paint::arrowOutline({10, 10}, c.heading, shape);
        // Fatal because corners are read by index below; the tip comes first.
        ASSERT_EQ(outline.size(), 7u);
        EXPECT_NEAR(outline[0].x, 10, 1e-9);
        EXPECT_NEAR(outline[0].y, 10, 1e-9);
        const Point shaftEnd = outline[3];  // shaft corners lie on the axis for width 0
        EXPECT_NEAR(shaftEnd.x, c.tailEnd.x, 1e-9) << c.heading;
        EXPECT_NEAR(shaftEnd.y, c.tailEnd.y, 1e-9) << c.heading;
    }
    // Without a shaft its four corners drop out, and only the triangle of the head remains.
    EXPECT_EQ(paint::arrowOutline({0, 0}, 0, {4, 4, 0, 0}).size(), 3u);  // bare head
}

}  // namespace
