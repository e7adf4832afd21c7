/*
 * Writes each picture as a bitmap while collecting its script line, and saves the script last, so
 * a failure on the way leaves no new script naming bitmaps that were not written.
 */
#include "picture_folder.h"

#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "bitmap_writer.h"

namespace paint {

void writePictureFolder(const std::filesystem::path& folder, const std::vector<NumberedPicture>& pictures) {
    std::filesystem::create_directories(folder);
    std::set<int> ids;
    std::string script =
        "// The bitmaps of this folder, written by the pictures program that drew them;\n"
        "// windres finds them with this folder as include directory.\n";
    for (const NumberedPicture& numbered : pictures) {
        // Checked before writing, so a repeated id cannot overwrite the first picture's file;
        // bitmaps already written stay in the folder.
        if (!ids.insert(numbered.id).second)
            throw std::runtime_error("picture id " + std::to_string(numbered.id) + " drawn twice");
        const std::string file = std::to_string(numbered.id) + ".bmp";
        writeBitmap(folder / file, numbered.picture);
        script += std::to_string(numbered.id) + " BITMAP \"" + file + "\"\n";
    }
    const std::filesystem::path path = folder / resourceScriptName;
    std::ofstream out(path, std::ios::binary);
    out << script;
    // Closing flushes the buffer, so a write error that shows only then still reaches the check
    // below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace paint
