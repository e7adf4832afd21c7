// The simulator values the navigation display reads, as gaugeview and the
// bench name them. Compiled into the tools, never into the module.
#include "token_table.h"

namespace gaugeview::tables {
namespace {

using enum ValueKind;

// Each row ties a name to the token number it stands for and the kind of value it carries. The
// rows follow no numeric order, and no token number or name occurs twice. Rows of kind number
// carry a slider range; integer and text rows leave it out, so that field takes its default. The
// flags differ in kind: vor1_flag is an integer, while vor2_flag and adf_flag are numbers with
// fractional steps. Bearings differ in range too: vor2_bearing runs from 0 to 360, adf_bearing
// from -180 to 180. Designated initialisers must keep the order in which the fields are declared.
constexpr TokenName names[] = {
    {.name = "heading",
     .token = 81,
     .kind = number,
     .meaning = "aircraft heading, degrees",
     .slider = SliderRange{0, 360, 0.1, 1}},
    {.name = "wind_heading",
     .token = 86,
     .kind = number,
     .meaning = "heading that turns the wind arrow, degrees",
     .slider = SliderRange{0, 360, 0.1, 1}},
    {.name = "wind_direction",
     .token = 344,
     .kind = number,
     .meaning = "wind direction, degrees",
     .slider = SliderRange{0, 360, 1, 1}},
    {.name = "wind_speed",
     .token = 343,
     .kind = number,
     .meaning = "wind speed, knots",
     .slider = SliderRange{0, 200, 1, 1}},
    {.name = "course",
     .token = 45,
     .kind = number,
     .meaning = "selected course, degrees",
     .slider = SliderRange{0, 360, 1, 1}},
    {.name = "course_deviation",
     .token = 40,
     .kind = number,
     .meaning = "lateral deviation, -127 to 127",
     .slider = SliderRange{-127, 127, 1, 1}},
    {.name = "course_code",
     .token = 42,
     .kind = integer,
     .meaning = "course set code, 128 cyan, else magenta"},
    {.name = "vor1_flag", .token = 43, .kind = integer, .meaning = "first VOR flag, 0 without data"},
    {.name = "vor1_radial",
     .token = 25,
     .kind = number,
     .meaning = "direction from the first VOR to the aircraft, 1/182 degree",
     .slider = SliderRange{0, 65520, 1, 1}},  // 360 degrees in 1/182 degree
    {.name = "vor1_distance",
     .token = 31,
     .kind = number,
     .meaning = "distance to the first VOR, NM",
     .slider = SliderRange{0, 1200, 0.1, 0.1}},
    {.name = "vor1_ident", .token = 47, .kind = text, .meaning = "identifier of the first VOR"},
    {.name = "ground_speed",
     .token = 32,
     .kind = number,
     .meaning = "speed for the time to go, knots",
     .slider = SliderRange{0, 600, 1, 1}},
    {.name = "vor2_flag",
     .token = 58,
     .kind = number,
     .meaning = "second VOR flag value, from 1.0 with data",
     .slider = SliderRange{0, 2, 0.01, 0.01}},
    {.name = "vor2_bearing",
     .token = 59,
     .kind = number,
     .meaning = "bearing of the second VOR from the nose, degrees",
     .slider = SliderRange{0, 360, 1, 1}},
    {.name = "vor2_distance",
     .token = 35,
     .kind = number,
     .meaning = "distance to the second VOR, NM",
     .slider = SliderRange{0, 1200, 0.1, 0.1}},
    {.name = "vor2_ident", .token = 56, .kind = text, .meaning = "identifier of the second VOR"},
    {.name = "adf_flag",
     .token = 20,
     .kind = number,
     .meaning = "ADF flag, 0.0 without data",
     .slider = SliderRange{0, 1, 0.01, 0.01}},
    {.name = "adf_bearing",
     .token = 39,
     .kind = number,
     .meaning = "bearing of the ADF station from the nose, degrees",
     .slider = SliderRange{-180, 180, 1, 1}},
    {.name = "adf_ident", .token = 19, .kind = text, .meaning = "identifier of the ADF station"},
};

}  // namespace

// A const object at namespace scope has internal linkage by default. This earlier extern
// declaration gives the table external linkage, so other source files can link to it by name;
// without it the definition below would stay private to this file.
extern constinit const TokenTable navigation_display_tokens;
// constinit makes the build fail if the table cannot be initialised at compile time, so start-up
// code elsewhere can read it whatever the initialisation order.
constinit const TokenTable navigation_display_tokens = names;

}  // namespace gaugeview::tables
