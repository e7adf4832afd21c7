// The simulator values the system display reads, as gaugeview and the
// bench name them. Compiled into the tools, never into the module.
#include "token_table.h"

namespace gaugeview::tables {
namespace {

using enum ValueKind;

constexpr TokenName names[] = {
    {.name = "ground_elevation",
     .token = 2,
     .kind = number,
     .meaning = "ground elevation, 1/256 m",
     .slider = SliderRange{0, 1280000, 256, 256}},
    {.name = "altitude",
     .token = 73,
     .kind = number,
     .meaning = "altitude, m",
     .slider = SliderRange{0, 13000, 1, 1}},
    {.name = "door_value",
     .token = 136,
     .kind = number,
     .meaning = "door value, 0 while the doors are open at the gate",
     .slider = SliderRange{0, 1, 1, 1}},
    {.name = "oxygen_value",
     .token = 171,
     .kind = number,
     .meaning = "oxygen value, 0 at the gate",
     .slider = SliderRange{0, 1, 1, 1}},
    {.name = "gear_position",
     .token = 333,
     .kind = number,
     .meaning = "gear position, 0 up to 16383 down",
     .slider = SliderRange{0, 16383, 1, 1}},
    {.name = "spoilers",
     .token = 325,
     .kind = number,
     .meaning = "spoiler position, above 16000 deployed",
     .slider = SliderRange{0, 16383, 1, 1}},
};

}  // namespace

extern constinit const TokenTable system_display_tokens;
constinit const TokenTable system_display_tokens = names;

}  // namespace gaugeview::tables
