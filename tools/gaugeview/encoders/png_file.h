// Canvases as PNG files: 8-bit palette (fewer bits for few colours) or,
// beyond 256 colours, truecolour, compressed by libdeflate.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/drawing/canvas.h"

namespace gaugeview {

// An image file that cannot be written; the message names the path.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The canvas with each pixel as a scale x scale block, as Canvas::scaled
// enlarges it, at libdeflate's fastest level (its files are smaller than
// zlib's at its default level); throws std::invalid_argument for a scale
// below 1 or a picture beyond 2^28 pixels.
std::vector<std::uint8_t> encodePng(const host::Canvas& canvas, int scale = 1);
void writePng(const std::string& path, const host::Canvas& canvas, int scale = 1);
// Writes bytes to a file, or throws OutputError naming the path and the reason.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace gaugeview
