// Draws every bitmap of the vertical speed scale into the folder named on the
// command line, as <id>.bmp with the resource script that lists them, and a
// contact sheet of them all.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "contact_sheet.h"
#include "picture_folder.h"
#include "vertical_speed_painting.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: paint_vertical_speed OUTDIR\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        const std::vector<paint::NumberedPicture> pictures = vertical_speed::paintAllPictures();
        paint::writePictureFolder(folder, pictures);
        std::vector<paint::SheetRow> sheet(3);
        for (const auto& [id, picture] : pictures) {
            const std::size_t row = id == vertical_speed::backgroundId         ? 0
                                    : id < vertical_speed::lowerPointerFirstId ? 1
                                                                               : 2;
            sheet[row].push_back({std::to_string(id), picture});
        }
        paint::writeContactSheet(folder / "contact_sheet.png", sheet);
    } catch (const std::exception& error) {
        std::cerr << "paint_vertical_speed: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
