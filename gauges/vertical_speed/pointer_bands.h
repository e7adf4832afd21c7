// The vertical speed scale's pointer bands: which picture shows a rate,
// where the pointer stands in that picture and the number printed beside it.
// The gauge's callbacks look rates up here; the picture program draws from
// the same rows. Rows are gauge rows of the upper half (row 59 is
// zero); the lower half uses the mirror image, row r becoming 118 - r.
#pragma once

#include <array>
#include <limits>

namespace vertical_speed {

// Rows first to last, inclusive, that the pointer line covers in its end
// column; a pointer that is steeper than 45 degrees covers two rows there.
struct RowSpan {
    int first;
    int last;
};

inline constexpr int noNumber = -1;
inline constexpr int noUpperLimit = std::numeric_limits<int>::max();

struct PointerBand {
    int picture;
    int lowestRate;    // ft/min, inclusive
    int highestRate;   // ft/min, inclusive
    RowSpan leftEnd;   // at column 0, where the pointer marks the scale
    RowSpan rightEnd;  // at column 10
    int number;        // hundreds of ft/min, printed beside the left end
};

inline constexpr int pictureCount = 28;
inline constexpr int noPointerPicture = 0;
// Picture 1 is the zero mark: a level line across the strip.
inline constexpr int zeroMarkPicture = 1;
inline constexpr int zeroRow = 59;
// From this picture on the pointer is amber: above 6,000 ft/min.
inline constexpr int amberPicture = 27;

// clang-format off
inline constexpr std::array<PointerBand, 26> pointerBands{{
    // picture  rate from  rate to        left end    right end   number
    { 2,         10,        165,          {57, 57},   {58, 58},   noNumber},
    { 3,        166,        249,          {55, 55},   {57, 57},    2},
    { 4,        250,        332,          {53, 53},   {55, 55},    3},
    { 5,        333,        416,          {51, 51},   {54, 54},    3},
    { 6,        417,        499,          {49, 49},   {53, 53},    4},
    { 7,        500,        582,          {47, 47},   {52, 52},    5},
    { 8,        583,        665,          {45, 45},   {51, 51},    6},
    { 9,        666,        749,          {43, 43},   {50, 50},    7},
    {10,        750,        832,          {41, 41},   {48, 48},    8},
    {11,        833,        915,          {39, 39},   {47, 47},    8},
    {12,        916,        999,          {37, 37},   {46, 46},    9},
    {13,       1000,       1165,          {35, 35},   {45, 45},   10},
    {14,       1166,       1332,          {33, 33},   {44, 44},   12},
    {15,       1333,       1499,          {31, 31},   {43, 43},   13},
    {16,       1500,       1665,          {29, 29},   {41, 42},   15},
    {17,       1666,       1832,          {27, 27},   {40, 41},   17},
    {18,       1833,       1999,          {25, 25},   {39, 39},   18},
    {19,       2000,       2165,          {23, 23},   {38, 38},   20},
    {20,       2166,       2332,          {21, 21},   {37, 37},   22},
    {21,       2333,       2499,          {19, 19},   {35, 36},   23},
    {22,       2500,       2665,          {17, 17},   {34, 35},   25},
    {23,       2666,       2832,          {15, 15},   {33, 34},   27},
    {24,       2833,       2999,          {13, 13},   {32, 33},   28},
    {25,       3000,       3099,          {11, 12},   {31, 32},   30},
    {26,       3100,       5999,          {10, 11},   {30, 31},   noNumber},
    // Exactly 6,000 already shows the amber pointer, as the amber readout does.
    {27,       6000,       noUpperLimit,  {10, 11},   {30, 31},   noNumber},
}};
// clang-format on

}  // namespace vertical_speed
