// What every module's bitmap files hold, as the build wrote them: 8 bits
// per pixel, uncompressed, with a full palette of 256 entries, so that a
// loader that takes the palette to be full finds the pixels where they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bitmap_reader.h"
#include "resource_script.h"

namespace {

struct Module {
    const char* resourceScript;
    const char* picturesFolder;
};

const Module modules[] = {
    {PELMAR_RESOURCE_SCRIPT, PELMAR_PICTURES_DIR},
    {OSTREL_RESOURCE_SCRIPT, OSTREL_PICTURES_DIR},
    {VANNICK_RESOURCE_SCRIPT, VANNICK_PICTURES_DIR},
};

TEST(ModuleBitmaps, EachHasItsOwnFullPalette) {
    for (const Module& module : modules) {
        for (const int id : paint_test::bitmapIdsInResourceScript(module.resourceScript)) {
            const auto path = std::filesystem::path(module.picturesFolder) / (std::to_string(id) + ".bmp");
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
