// Writes a canvas as a Windows bitmap file: 8 bits per pixel, uncompressed,
// with a full palette of 256 entries. Palette entry 0 is always pure black;
// the colours the picture uses follow in the order in which a bottom-up scan
// first meets them, so equal canvases give equal files; the entries left
// over are black.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "paint_canvas.h"

namespace paint {

// Throws std::runtime_error if the canvas has more than 256 colours or the
// file cannot be written.
std::vector<std::uint8_t> encodeBitmap(const Canvas& canvas);
void writeBitmap(const std::filesystem::path& path, const Canvas& canvas);

}  // namespace paint
