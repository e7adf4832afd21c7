// Each picture element drawn alone over a whole canvas, as the renderer
// places and paints it within a frame: what the drawing tests hold to
// pixels.
#pragma once

#include "host/drawing/element_drawing.h"
#include "host/drawing/turned_drawing.h"

namespace host {

void drawPicture(Canvas& canvas, PictureImages& images, const Picture& picture, Point at);
// False, drawing nothing, where placeNeedle places nothing.
bool drawNeedle(Canvas& canvas, PictureImages& images, const Picture& picture, Point position, Point pivot,
                double degrees);
// False, drawing nothing, where placeSprite places nothing.
bool drawSprite(Canvas& canvas, PictureImages& images, const Picture& texture, const Picture& windowPicture,
                Point window, const SpriteMotion& motion);
// placeTurned, then paintTurned over the whole canvas.
bool drawTurned(Canvas& canvas, const PictureRuns& source, const pixman_transform& inverse, Bounds region,
                Bounds reach, TurnedMask mask = {});

}  // namespace host
