/*
 * Draws a single picture, needle, sprite or turned picture over a whole canvas in two steps. A
 * place call fills a placement local to the function, then a paint call draws it within spans that
 * cover the canvas. Where placing can fail, the function returns before painting.
 */
#include "whole_drawing.h"

namespace host {
namespace {

// The spans are given the canvas's size before addWhole fills them.
RowSpans wholeOf(const Canvas& canvas) {
    RowSpans whole;
    whole.reset(canvas.width(), canvas.height());
    whole.addWhole();
    return whole;
}

}  // namespace

void drawPicture(Canvas& canvas, PictureImages& images, const Picture& picture, Point at) {
    PlacedPicture placed;
    placePicture(placed, canvas, images, picture, at);
    paintPlaced(canvas, images, placed, wholeOf(canvas));
}

bool drawNeedle(Canvas& canvas, PictureImages& images, const Picture& picture, Point position, Point pivot,
                double degrees) {
    PlacedPicture placed;
    if (!placeNeedle(placed, canvas, images, picture, position, pivot, degrees)) return false;
    paintPlaced(canvas, images, placed, wholeOf(canvas));
    return true;
}

bool drawSprite(Canvas& canvas, PictureImages& images, const Picture& texture, const Picture& windowPicture,
                Point window, const SpriteMotion& motion) {
    PlacedPicture placed;
    if (!placeSprite(placed, canvas, images, texture, windowPicture, window, motion)) return false;
    paintPlaced(canvas, images, placed, wholeOf(canvas));
    return true;
}

// Unlike the others it takes ready-made runs and a transform, so it needs no PictureImages.
bool drawTurned(Canvas& canvas, const PictureRuns& source, const pixman_transform& inverse, Bounds region,
                Bounds reach, TurnedMask mask) {
    TurnedPlacement placement;
    if (!placeTurned(placement, source, inverse, region, reach, mask)) return false;
    paintTurned(canvas, placement, wholeOf(canvas));
    return true;
}

}  // namespace host
