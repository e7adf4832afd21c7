#include "vertical_speed_painting.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "pixel_font.h"
#include "scale.h"
#include "shapes.h"

namespace vertical_speed {
namespace {

using paint::Canvas;
using paint::Point;
using paint::Rgb;

constexpr ScaleGreys backgroundGreys{{81, 81, 81}, {203, 203, 203}};
constexpr ScaleGreys dimGreys{{73, 73, 73}, {195, 195, 195}};
constexpr ScaleGreys lowerNoPointerGreys{{65, 65, 65}, {186, 186, 186}};
constexpr ScaleGreys lowerZeroMarkGreys{{56, 56, 56}, {178, 178, 178}};

// Pixels further than this from the ideal pointer line take the edge green.
constexpr double edgeDistance = 0.4;

ScaleGreys upperGreys(int picture) { return picture == noPointerPicture ? dimGreys : backgroundGreys; }

ScaleGreys lowerGreys(int picture) {
    if (picture == noPointerPicture) return lowerNoPointerGreys;
    if (picture == zeroMarkPicture) return lowerZeroMarkGreys;
    return dimGreys;
}

const PointerBand& bandOf(int picture) {
    for (const PointerBand& band : pointerBands)
        if (band.picture == picture) return band;
    throw std::out_of_range("no pointer band for picture " + std::to_string(picture));
}

void checkPicture(int picture) {
    if (picture < 0 || picture >= pictureCount)
        throw std::out_of_range("pointer picture " + std::to_string(picture) + " does not exist");
}

const paint::PixelFont& numberFont() {
    // Digits seven rows high and five wide: two of them fill the strip.
    static const paint::PixelFont font("6x10.pcf.gz");
    return font;
}

double middle(RowSpan span) { return (span.first + span.last) / 2.0; }

// The pointer runs from the middle of its left-end rows to the middle of its
// right-end rows, so that it covers exactly those rows in the end columns.
void drawPointer(Canvas& canvas, int picture) {
    Point left{0, double(zeroRow)};
    Point right{stripWidth - 1, double(zeroRow)};
    if (picture != zeroMarkPicture) {
        const PointerBand& band = bandOf(picture);
        left.y = middle(band.leftEnd);
        right.y = middle(band.rightEnd);
    }
    left.y -= upperFirstRow;
    right.y -= upperFirstRow;

    Canvas line(canvas.width(), canvas.height());
    const Rgb colour = picture == amberPicture ? pointerAmber : pointerGreen;
    paint::drawLine(line, left, right, colour);
    const double dx = right.x - left.x;
    const double dy = right.y - left.y;
    const double length = std::hypot(dx, dy);
    for (int y = 0; y < line.height(); ++y) {
        for (int x = 0; x < line.width(); ++x) {
            if (line.get(x, y) == paint::transparent) continue;
            const double distance = std::abs((x - left.x) * dy - (y - left.y) * dx) / length;
            const bool edge = colour == pointerGreen && distance > edgeDistance;
            canvas.set(x, y, edge ? pointerEdgeGreen : colour);
        }
    }
}

bool hasNumber(int picture) {
    return picture != noPointerPicture && picture != zeroMarkPicture && bandOf(picture).number != noNumber;
}

// Top row of the number plate in the upper picture: just above the pointer's
// left end.
int upperPlateTop(int picture) { return bandOf(picture).leftEnd.first - numberPlateHeight - upperFirstRow; }

// The scale with the pointer and the empty number plate, in the upper half's
// orientation; the number itself is added after any mirroring.
Canvas paintScene(int picture, ScaleGreys greys) {
    checkPicture(picture);
    Canvas scene(stripWidth, pointerPictureHeight);
    paintScale(scene, upperFirstRow, greys);
    if (hasNumber(picture))
        scene.fillRect(0, upperPlateTop(picture), stripWidth, numberPlateHeight, paint::opaqueBlack);
    if (picture != noPointerPicture) drawPointer(scene, picture);
    return scene;
}

void printNumber(Canvas& canvas, int plateTop, int picture) {
    // One black row above and below the digits.
    numberFont().drawCentred(canvas, 0, plateTop + 1, stripWidth, numberPlateHeight - 2,
                             std::to_string(bandOf(picture).number), pointerGreen);
}

}  // namespace

Canvas paintBackground() {
    Canvas background(stripWidth, gaugeHeight);
    paintScale(background, 0, backgroundGreys);
    return background;
}

Canvas paintUpperPointer(int picture) {
    Canvas upper = paintScene(picture, upperGreys(picture));
    if (hasNumber(picture)) printNumber(upper, upperPlateTop(picture), picture);
    return upper;
}

Canvas paintLowerPointer(int picture) {
    Canvas lower = paintScene(picture, lowerGreys(picture)).flippedVertically();
    if (hasNumber(picture)) {
        const int plateTop = pointerPictureHeight - upperPlateTop(picture) - numberPlateHeight;
        printNumber(lower, plateTop, picture);
    }
    return lower;
}

std::vector<paint::NumberedPicture> paintAllPictures() {
    std::vector<paint::NumberedPicture> pictures;
    pictures.push_back({backgroundId, paintBackground()});
    for (int k = 0; k < pictureCount; ++k)
        pictures.push_back({upperPointerFirstId + idStep * k, paintUpperPointer(k)});
    for (int k = 0; k < pictureCount; ++k)
        pictures.push_back({lowerPointerFirstId + idStep * k, paintLowerPointer(k)});
    return pictures;
}

}  // namespace vertical_speed
