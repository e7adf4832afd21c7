// What every module's bitmap files hold, as the build wrote them: 8 bits
// per pixel, uncompressed, with a full palette of 256 entries, so that a
// loader that takes the palette to be full finds the pixels where they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bitmap_reader.h"
#include "picture_sets.h"

namespace {

TEST(ModuleBitmaps, EachHasItsOwnFullPalette) {
    for (const paint_test::PictureSet& set : paint_test::pictureSets) {
        int bitmaps = 0;
        for (const auto& entry : std::filesystem::directory_iterator(set.folder)) {
            if (entry.path().extension() != ".bmp") continue;
            ++bitmaps;
            SCOPED_TRACE(entry.path().string());
            const auto bitmap = paint_test::decodeBitmap(paint_test::readFile(entry.path()));
            EXPECT_EQ(bitmap.bitsPerPixel, 8);
            EXPECT_EQ(bitmap.compression, 0u);
            EXPECT_EQ(bitmap.coloursUsed, 256u);
            EXPECT_EQ(bitmap.palette.size(), 256u);
            EXPECT_EQ(bitmap.bitsOffset, 14u + 40 + 256 * 4);
        }
        EXPECT_GT(bitmaps, 0) << set.module << " has no bitmap in " << set.folder;
    }
}

}  // namespace
