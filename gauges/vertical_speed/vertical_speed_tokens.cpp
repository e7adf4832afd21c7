// The simulator values the vertical speed scale reads, as gaugeview and the
// bench name them. Compiled into the tools, never into the module.
#include "token_table.h"
#include "vertical_speed.h"

namespace gaugeview::tables {
namespace {

using enum ValueKind;

constexpr TokenName names[] = {
    {.name = "vertical_speed",
     .token = vertical_speed::verticalSpeedToken,
     .kind = number,
     .meaning = "vertical speed, 1/256 m/s, positive climbing",
     .slider = SliderRange{-8000, 8000, 1, 1}},  // about -/+ 6,000 ft/min and the readouts' caps
    {.name = "vertical_speed_fpm",
     .token = vertical_speed::verticalSpeedToken,
     .kind = number,
     .meaning = "vertical speed in ft/min, given as token 65",
     .toTokenUnit = 1.0 / vertical_speed::feetPerMinutePerUnit,
     .readBack = vertical_speed::feetPerMinutePerUnit},
};

}  // namespace

extern constinit const TokenTable vertical_speed_tokens;
constinit const TokenTable vertical_speed_tokens = names;

}  // namespace gaugeview::tables
