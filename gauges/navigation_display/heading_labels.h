// The heading scale of arc mode: 36 labels, one every 10 degrees, that turn
// about the arc centre so that the present heading stands straight up. Each
// label shows only while a = 360 - heading lies in its window, which keeps it
// between 40 degrees left and 39 degrees right of straight up.
#pragma once

#include <cstddef>

#include "frame/records.h"
#include "navigation_display_pictures.h"

namespace navigation_display {

// low <= a <= high, or low <= a < high where the range ends before 360.
struct HeadingRange {
    double low;
    double high;
    bool highIncluded = true;
    bool empty = false;
};
inline constexpr bool excluded = false;
inline constexpr HeadingRange noRange{0, 0, true, true};

struct HeadingLabel {
    int label;    // the number it shows, tens of degrees
    int picture;  // its bitmap
    double d;     // degrees added to a: where the label stands on the scale
    HeadingRange window[2];
};

// clang-format off
inline constexpr HeadingLabel headingLabels[] = {
    // label picture  d    window of a
    { 0, 8193,    0, {{   0,   39}, { 320, 360, excluded}}},
    { 1, 8194,   10, {{   0,   29}, { 310, 360, excluded}}},
    { 2, 8195,   20, {{   0,   19}, { 300, 360, excluded}}},
    { 3, 8196,   30, {{   0,    9}, { 290, 360, excluded}}},
    { 4, 8197,   40, {{ 280,  359}, noRange}},
    { 5, 8198,   50, {{ 270,  349}, noRange}},
    { 6, 8199,   60, {{ 260,  339}, noRange}},
    { 7, 8200,   70, {{ 250,  329}, noRange}},
    { 8, 8201,   80, {{ 240,  319}, noRange}},
    { 9, 8202,   90, {{ 230,  309}, noRange}},
    {10, 8203,  100, {{ 220,  299}, noRange}},
    {11, 8204,  110, {{ 210,  289}, noRange}},
    {12, 8205,  120, {{ 200,  279}, noRange}},
    {13, 8206,  130, {{ 190,  269}, noRange}},
    {14, 8207,  140, {{ 180,  259}, noRange}},
    {15, 8208,  150, {{ 170,  249}, noRange}},
    {16, 8209,  160, {{ 160,  239}, noRange}},
    {17, 8210,  170, {{ 150,  229}, noRange}},
    {18, 8211,  180, {{ 140,  219}, noRange}},
    {19, 8212,  190, {{ 130,  209}, noRange}},
    {20, 8213,  200, {{ 120,  199}, noRange}},
    {21, 8214,  210, {{ 110,  189}, noRange}},
    {22, 8215,  220, {{ 100,  179}, noRange}},
    {23, 8216,  230, {{  90,  169}, noRange}},
    {24, 8217,  240, {{  80,  159}, noRange}},
    {25, 8218,  250, {{  70,  149}, noRange}},
    {26, 8219,  260, {{  60,  139}, noRange}},
    {27, 8220,  270, {{  50,  129}, noRange}},
    {28, 8221,  280, {{  40,  119}, noRange}},
    {29, 8222,  290, {{  30,  109}, noRange}},
    {30, 8223,  300, {{  20,   99}, noRange}},
    {31, 8224,  310, {{  10,   89}, noRange}},
    {32, 8225,  320, {{   0,   79}, noRange}},
    {33, 8226,  330, {{   0,   69}, { 350, 360, excluded}}},
    {34, 8227,  340, {{   0,   59}, { 340, 360, excluded}}},
    {35, 8192,  -10, {{   0,   49}, { 330, 360, excluded}}},
};
// clang-format on
inline constexpr std::size_t headingLabelCount = sizeof headingLabels / sizeof headingLabels[0];
static_assert(headingLabelCount == 36);

// The table's pictures are the heading labels' bitmap ids.
constexpr bool headingLabelPicturesMatchTheirIds() {
    for (const HeadingLabel& entry : headingLabels)
        if (entry.picture != headingLabelId(entry.label)) return false;
    return true;
}
static_assert(headingLabelPicturesMatchTheirIds());

// The one computation of the family: shows or hides the label's element and
// returns a + d, unreduced.
double headingLabelAngle(const HeadingLabel& label, double heading);

// Each label's element names its own callback.
template <int label>
double GAUGE_CALL headingLabelAngle(gauge::ModuleVariable* variable) {
    return headingLabelAngle(headingLabels[label], variable->value);
}

}  // namespace navigation_display
