// Draws every bitmap of the system display into the folder named on the
// command line, as <id>.bmp with the resource script that lists them, and a
// contact sheet of them all.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "contact_sheet.h"
#include "picture_folder.h"
#include "system_display_painting.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: paint_system_display OUTDIR\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        const std::vector<paint::NumberedPicture> pictures = system_display::paintAllPictures();
        paint::writePictureFolder(folder, pictures);
        // The wheel pictures in two rows; the background, the other pages and
        // the arrows in the next; last, the gear-down wheel page as the
        // screen shows it with the arrows laid over it.
        std::vector<paint::SheetRow> sheet(4);
        paint::Canvas screen = system_display::paintBackground();
        for (const auto& [id, picture] : pictures) {
            const bool wheel = id >= system_display::wheelPageFirstId && id < system_display::cruisePageId;
            const std::size_t row =
                wheel ? (id < system_display::wheelPageFirstId + 4 * system_display::idStep ? 0 : 1) : 2;
            sheet[row].push_back({std::to_string(id), picture});
            if (id == system_display::wheelPageFirstId + 6 * system_display::idStep)
                screen.overlay(picture, 0, 0);
            if (id == system_display::spoilerArrowsId)
                screen.overlay(picture, 0, system_display::spoilerArrowsTop);
        }
        sheet[3].push_back({"255 + 4114 + 4368", screen});
        paint::writeContactSheet(folder / "contact_sheet.png", sheet);
    } catch (const std::exception& error) {
        std::cerr << "paint_system_display: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
