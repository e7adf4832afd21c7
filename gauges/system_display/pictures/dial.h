// A round dial of the engine page: a scale arc with its end marks and end
// numbers, without a pointer.
#pragma once

#include <optional>
#include <string_view>

#include "paint_canvas.h"
#include "shapes.h"

namespace system_display {

struct Dial {
    paint::Point centre;
    double radius;
    std::string_view lowNumber;
    std::string_view highNumber;
    bool redLowEnd;  // a red band over the first stretch of the scale
};

void drawDial(paint::Canvas& page, const Dial& dial);

}  // namespace system_display
