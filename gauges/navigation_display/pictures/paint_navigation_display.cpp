// Draws every bitmap of the navigation display into the folder named on the
// command line, as <id>.bmp with the resource script that lists them, and a
// contact sheet of them all and of the
// screen as they make it up in arc mode and in rose mode.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "navigation_display_painting.h"
#include "picture_folder.h"
#include "screen_compositions.h"

namespace {

using namespace navigation_display;

std::vector<int> headingLabelIds(int firstTens, int lastTens) {
    std::vector<int> ids;
    for (int tens = firstTens; tens <= lastTens; ++tens) ids.push_back(headingLabelId(tens));
    return ids;
}

// The sheet's rows, each listing the pictures that belong together.
std::vector<std::vector<int>> sheetRows() {
    return {{screenId, arcOverlayId, leftCornerMaskId, rightCornerMaskId},
            headingLabelIds(0, 17),
            headingLabelIds(18, 35),
            {arcVor1HeadId, arcVor1TailId, arcVor2HeadId, arcVor2TailId, arcAdfHeadId, arcAdfTailId,
             roseVor2PointerId, roseAdfPointerId, windArrowId},
            {knobLeverLeftId, knobLeverRightId, modeKnobId, vor1LabelId, adf1LabelId, adf2LabelId,
             vor2LabelId, vor1SymbolId, adfSymbolId, vor2SymbolId, aircraftSymbolId},
            {compassCardId, cyanCoursePointerId, magentaCoursePointerId, deviationScaleId, cyanBarWindowId,
             magentaBarWindowId},
            {cyanBarTextureId, magentaBarTextureId}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: paint_navigation_display OUTDIR\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::vector<paint::NumberedPicture> drawn = paintAllPictures();
        paint::writePictureFolder(folder, drawn);
        PicturesById pictures;
        for (auto& [id, picture] : drawn) pictures.emplace(id, std::move(picture));
        std::vector<paint::SheetRow> sheet;
        for (const std::vector<int>& ids : sheetRows()) {
            paint::SheetRow row;
            for (int id : ids) row.push_back({std::to_string(id), pictures.at(id)});
            sheet.push_back(std::move(row));
        }
        sheet.push_back(
            {{"arc mode: 4096 + 20480 + labels + 12289 + 12288 + marks", composeArcMode(pictures)},
             {"rose mode: 4096 + 20512 + 21248 + 21250 + 21251 + 21252 + 20528", composeRoseMode(pictures)}});
        paint::writeContactSheet(folder / "contact_sheet.png", sheet);
    } catch (const std::exception& error) {
        std::cerr << "paint_navigation_display: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
