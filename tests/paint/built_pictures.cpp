/*
 * Checks a folder of drawn bitmaps against three sources: the expected sizes, the canvases held in
 * memory and the resource script. The ids of the size map drive the walk over the files; the id
 * sets are compared afterwards, so a surplus canvas or script entry fails too.
 */
#include "built_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "bitmap_reader.h"
#include "canvas_compare.h"
#include "resource_script.h"

namespace paint_test {

void expectBuiltPictures(const std::string& folder, const std::string& resourceScript,
                         const std::map<int, PictureSize>& sizes,
                         const std::map<int, paint::Canvas>& painted) {
    std::set<int> expectedIds;
    for (const auto& [id, size] : sizes) {
        expectedIds.insert(id);
        const auto path = std::filesystem::path(folder) / (std::to_string(id) + ".bmp");
        const DecodedBitmap bitmap = decodeBitmap(readFile(path));
        EXPECT_EQ(bitmap.bitsPerPixel, 8) << id;
        EXPECT_EQ(bitmap.compression, 0u) << id;
        EXPECT_EQ(bitmap.width, size.width) << id;
        EXPECT_EQ(bitmap.height, size.height) << id;
        const auto found = painted.find(id);
        // Fatal because the next line dereferences the iterator. It leaves only this function, so
        // the set comparisons below are skipped while the calling test carries on.
        ASSERT_NE(found, painted.end()) << id;
        EXPECT_TRUE(sameCanvas(bitmap.canvas, found->second)) << id;
    }
    std::set<int> paintedIds;
    for (const auto& [id, canvas] : painted) paintedIds.insert(id);
    EXPECT_EQ(paintedIds, expectedIds);
    EXPECT_EQ(bitmapIdsInResourceScript(resourceScript), expectedIds);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "contact_sheet.png"));
}

}  // namespace paint_test
