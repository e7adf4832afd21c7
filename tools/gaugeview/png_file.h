// Canvases as PNG files, through libpng.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "canvas.h"

namespace gaugeview {

// An image file that cannot be written; the message names the path.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Small files for keeping, or quick encoding for a picture shown at once.
enum class PngSpeed { small, fast };

std::vector<std::uint8_t> encodePng(const host::Canvas& canvas, PngSpeed speed = PngSpeed::small);
void writePng(const std::string& path, const host::Canvas& canvas);
// Writes bytes to a file, or throws OutputError naming the path and the reason.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace gaugeview
