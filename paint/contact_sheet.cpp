/*
 * Arranges labelled pictures in rows on one grey canvas and passes the result to the PNG writer.
 * The layout is walked twice: the first pass only adds up cell sizes to find the size of the
 * sheet, the second draws. Both passes take sizes from the same helper and step by the same gaps,
 * so a change to the spacing in one must be made in the other, or cells land off the sheet and are
 * dropped.
 */
#include "contact_sheet.h"

#include <algorithm>

#include "pixel_font.h"
#include "png_writer.h"

namespace paint {
namespace {

constexpr int margin = 10;
constexpr int gap = 8;
constexpr Rgb sheetColour{150, 150, 150};
constexpr Rgb frameColour{235, 235, 235};
constexpr Rgb labelColour{0, 0, 0};
constexpr Rgb checkerLight{40, 52, 130};
constexpr Rgb checkerDark{24, 32, 92};

struct Cell {
    int width;
    int height;
};

}  // namespace

Canvas composeContactSheet(const std::vector<SheetRow>& rows, int scale) {
    const PixelFont font("6x10.pcf.gz");
    const int labelHeight = font.ascent() + font.descent() + 2;

    // The wider of label and framed picture sets the cell's width, so a long label pushes the next
    // cell along instead of running into it.
    auto cellOf = [&](const SheetPicture& entry) {
        // The frame takes one pixel on each side.
        return Cell{std::max(entry.picture.width() * scale + 2, font.advance(entry.label)),
                    labelHeight + entry.picture.height() * scale + 2};
    };
    int sheetWidth = 0;
    int sheetHeight = margin;
    for (const SheetRow& row : rows) {
        int rowWidth = margin;
        int rowHeight = 0;
        for (const SheetPicture& entry : row) {
            const Cell cell = cellOf(entry);
            rowWidth += cell.width + gap;
            rowHeight = std::max(rowHeight, cell.height);
        }
        // Each cell brought a gap with it; the last gap gives way to the margin. One cell 62 wide
        // gives 10 + 62 + 8 - 8 + 10 = 80.
        sheetWidth = std::max(sheetWidth, rowWidth - gap + margin);
        sheetHeight += rowHeight + gap;
    }
    sheetHeight += margin - gap;

    // Without rows the width stays 0, which Canvas refuses with an exception, hence the floor of
    // 1.
    Canvas sheet(std::max(sheetWidth, 1), std::max(sheetHeight, 1));
    sheet.fill(sheetColour);
    int top = margin;
    for (const SheetRow& row : rows) {
        int left = margin;
        int rowHeight = 0;
        for (const SheetPicture& entry : row) {
            const Cell cell = cellOf(entry);
            font.draw(sheet, left, top + font.ascent(), entry.label, labelColour);
            const Canvas& picture = entry.picture;
            const int pictureTop = top + labelHeight;
            sheet.fillRect(left, pictureTop, picture.width() * scale + 2, picture.height() * scale + 2,
                           frameColour);
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    Rgb colour = picture.get(x, y);
                    // The parity is that of source pixels, so each checker square is one enlarged
                    // pixel at whatever scale.
                    if (colour == transparent) colour = (x + y) % 2 ? checkerDark : checkerLight;
                    sheet.fillRect(left + 1 + x * scale, pictureTop + 1 + y * scale, scale, scale, colour);
                }
            }
            left += cell.width + gap;
            rowHeight = std::max(rowHeight, cell.height);
        }
        top += rowHeight + gap;
    }
    return sheet;
}

void writeContactSheet(const std::filesystem::path& path, const std::vector<SheetRow>& rows, int scale) {
    writePng(path, composeContactSheet(rows, scale));
}

}  // namespace paint
