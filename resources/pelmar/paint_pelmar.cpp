// Draws every bitmap of the vertical speed scale into the folder named on the
// command line, as <id>.bmp, with a contact sheet of them all.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "bitmap_writer.h"
#include "contact_sheet.h"
#include "pelmar_pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: paint_pelmar OUTDIR\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        std::vector<paint::SheetRow> sheet(3);
        for (const auto& [id, picture] : pelmar::paintAllPictures()) {
            paint::writeBitmap(folder / (std::to_string(id) + ".bmp"), picture);
            const std::size_t row = id == pelmar::backgroundId ? 0 : id < pelmar::lowerPointerFirstId ? 1 : 2;
            sheet[row].push_back({std::to_string(id), picture});
        }
        paint::writeContactSheet(folder / "contact_sheet.png", sheet);
    } catch (const std::exception& error) {
        std::cerr << "paint_pelmar: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
