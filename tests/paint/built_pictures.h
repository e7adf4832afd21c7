// What a module's painter must have written into its pictures folder.
#pragma once

#include <map>
#include <string>

#include "paint_canvas.h"

namespace paint_test {

struct PictureSize {
    int width;
    int height;
};

// The folder holds exactly the ids of the resource script and of `sizes`,
// each an uncompressed 8-bit bitmap of its size showing the painted
// picture, and a contact sheet.
void expectBuiltPictures(const std::string& folder, const std::string& resourceScript,
                         const std::map<int, PictureSize>& sizes,
                         const std::map<int, paint::Canvas>& painted);

}  // namespace paint_test
