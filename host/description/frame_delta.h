// A frame told as it differs from the one told before it on the same
// channel: the elements that changed, each with its place in tree order,
// told whole or, when only what a frame's callbacks change has changed (its
// flags, picture, angle or shifts, text and colours), by that alone; then
// the drawn list, mouse areas and warnings whole. Both ends keep the frame
// told last; the first after a load tells every element whole. A value
// change on a large gauge moves a few elements' angles, not the gauge.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/description/description_wire.h"
#include "host/description/frame_description.h"

namespace host {

class FrameDeltaWriter {
public:
    std::vector<std::uint8_t> encode(const FrameDescription& frame);

private:
    struct Told {
        bool told = false;
        std::vector<std::uint8_t> lasting;   // its wire form without what a frame changes
        std::vector<std::uint8_t> changing;  // what a frame changes, as last told
    };
    std::vector<Told> told_;
};

// Brings `frame` (the frame told last, of the load's element count; empty
// before the first) up to the delta, checked as readFrame checks a whole
// frame. Returns an error text for bytes that are no delta within the
// limits, and leaves `frame` unusable then.
std::optional<std::string> applyFrameDelta(std::span<const std::uint8_t> bytes, const FrameLimits& limits,
                                           FrameDescription& frame);

}  // namespace host
