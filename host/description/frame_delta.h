// A frame told as it differs from the one told before it on the same
// channel: the elements whose wire form changed, each with its place in
// tree order, then the drawn list, mouse areas and warnings whole. Both
// ends keep the frame told last; the first after a load tells every
// element. A value change on a large gauge moves a few elements, not all.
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
    std::vector<std::vector<std::uint8_t>> told_;  // each element's wire form, as last told
};

// Brings `frame` (the frame told last, of the load's element count; empty
// before the first) up to the delta, checked as readFrame checks a whole
// frame. Returns an error text for bytes that are no delta within the
// limits, and leaves `frame` unusable then.
std::optional<std::string> applyFrameDelta(std::span<const std::uint8_t> bytes, const FrameLimits& limits,
                                           FrameDescription& frame);

}  // namespace host
