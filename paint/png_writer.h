// Writes a canvas as a true-colour PNG, for pictures meant for people rather
// than for the simulator (contact sheets). No time stamp or other varying
// chunk is written, so equal canvases give equal files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "paint_canvas.h"

namespace paint {

std::vector<std::uint8_t> encodePng(const Canvas& canvas);
void writePng(const std::filesystem::path& path, const Canvas& canvas);

}  // namespace paint
