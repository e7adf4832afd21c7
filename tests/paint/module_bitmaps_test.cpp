// What every gauge's folder of pictures holds, as the build wrote it: the
// resource script lists exactly the bitmaps the pictures program drew, and
// each is 8 bits per pixel, uncompressed, with a full palette of 256 entries,
// so that a loader that takes the palette to be full finds the pixels where
// they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap_reader.h"
#include "resource_script.h"

namespace {

std::vector<std::filesystem::path> pictureFolders() {
    std::vector<std::filesystem::path> folders;
    std::istringstream list(GAUGE_PICTURE_FOLDERS);
    for (std::string folder; std::getline(list, folder, ',');) folders.emplace_back(folder);
    return folders;
}

TEST(ModuleBitmaps, EveryGaugeHasPictures) { EXPECT_FALSE(pictureFolders().empty()); }

TEST(ModuleBitmaps, ResourceScriptListsExactlyTheBitmapsDrawn) {
    for (const std::filesystem::path& folder : pictureFolders()) {
        SCOPED_TRACE(folder.string());
        std::set<int> drawn;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".bmp") drawn.insert(std::stoi(entry.path().stem().string()));
        EXPECT_FALSE(drawn.empty());
        EXPECT_EQ(paint_test::bitmapIdsInResourceScript((folder / "resources.rc").string()), drawn);
    }
}

TEST(ModuleBitmaps, EachHasItsOwnFullPalette) {
    for (const std::filesystem::path& folder : pictureFolders()) {
        for (const int id : paint_test::bitmapIdsInResourceScript((folder / "resources.rc").string())) {
            const auto path = folder / (std::to_string(id) + ".bmp");
            SCOPED_TRACE(path.string());
            const auto bitmap = paint_test::decodeBitmap(paint_test::readFile(path));
            EXPECT_EQ(bitmap.bitsPerPixel, 8);
            EXPECT_EQ(bitmap.compression, 0u);
            EXPECT_EQ(bitmap.coloursUsed, 256u);
            EXPECT_EQ(bitmap.palette.size(), 256u);
            EXPECT_EQ(bitmap.bitsOffset, 14u + 40 + 256 * 4);
        }
    }
}

}  // namespace
