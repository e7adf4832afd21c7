// One PNG that shows every picture of a module enlarged, each under its id,
// for looking the pictures over. Transparent (pure black) pixels show as a
// dark blue checker so they stand apart from black that covers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "paint_canvas.h"

namespace paint {

struct SheetPicture {
    std::string label;
    Canvas picture;
};
using SheetRow = std::vector<SheetPicture>;

// Each row of the sheet holds one SheetRow, left to right; pixels are
// enlarged `scale` times by repetition.
Canvas composeContactSheet(const std::vector<SheetRow>& rows, int scale = 3);
void writeContactSheet(const std::filesystem::path& path, const std::vector<SheetRow>& rows, int scale = 3);

}  // namespace paint
