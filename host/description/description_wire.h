// The descriptions' compact wire form and its checked readers. A reader
// believes nothing of its input: every count, size and id is checked
// against the bytes left and against the limits the load declared, so that
// it returns a description within those limits, or an error text naming
// what was wrong, and allocates no more than the limits allow.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "host/description/frame_description.h"

namespace host {

// What the load declared, which every frame of the module stays within.
struct FrameLimits {
    std::size_t elements = 0;
    // By tree index: the most bytes its text can hold (0 for all but strings).
    std::vector<std::size_t> textRooms;
    // The ids of the pictures loaded, ascending; an element names no other.
    std::vector<std::int32_t> pictureIds;
    std::int32_t backgroundWidth = 1;  // the first element's first picture
    std::int32_t backgroundHeight = 1;
    std::size_t mouseAreas = 255;  // the host takes no longer list
    std::size_t warnings = 256;
    std::size_t warningLength = 4096;
};

struct PictureLimits {
    // All the set's pixels together; each picture has at least one.
    std::uint64_t pixels = 0;
};

// The limits of the pictures that came with the load, for its frames:
// their ids; the rest the caller fills in from the load.
std::vector<std::int32_t> pictureIdsOf(const PictureSet& pictures);

std::vector<std::uint8_t> encodeFrame(const FrameDescription& frame);

class WireWriter;
class WireReader;
// The parts of a frame's wire form, for forms built of them (a frame told
// as it differs from the last): one element, what stays of it from frame to
// frame followed by what a frame's callbacks change of it (its flags, the
// picture it shows, its angle or shifts, its text and colours); the drawn
// list, the mouse areas and the warnings. The readers throw WireError.
void writeElement(WireWriter& out, const ElementDescription& element);
void writeElementLasting(WireWriter& out, const ElementDescription& element);
void writeElementChanging(WireWriter& out, const ElementDescription& element);
void readElement(WireReader& in, const FrameLimits& limits, std::size_t index, ElementDescription& element);
// Into an element read whole before, of the same kind.
void readElementChanging(WireReader& in, const FrameLimits& limits, std::size_t index,
                         ElementDescription& element);
void writeFrameRest(WireWriter& out, const FrameDescription& frame);
void readFrameRest(WireReader& in, const FrameLimits& limits, FrameDescription& frame);
std::vector<std::uint8_t> encodePictures(const PictureSet& pictures);

std::variant<FrameDescription, std::string> readFrame(std::span<const std::uint8_t> bytes,
                                                      const FrameLimits& limits);
std::variant<PictureSet, std::string> readPictures(std::span<const std::uint8_t> bytes,
                                                   const PictureLimits& limits);

}  // namespace host
