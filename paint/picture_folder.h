// A gauge's pictures as its module's resources take them: each bitmap written
// into one folder as <id>.bmp, and beside them the resource script that lists
// exactly those bitmaps, in the order drawn. The script is made here, from
// what was drawn, so that no list of ids is ever written twice by hand.
#pragma once

#include <filesystem>
#include <vector>

#include "paint_canvas.h"

namespace paint {

struct NumberedPicture {
    int id;
    Canvas picture;
};

// The resource script's file name in a pictures folder.
inline constexpr const char* resourceScriptName = "resources.rc";

// Writes every picture and the resource script; throws std::runtime_error if
// an id repeats or a file cannot be written.
void writePictureFolder(const std::filesystem::path& folder, const std::vector<NumberedPicture>& pictures);

}  // namespace paint
