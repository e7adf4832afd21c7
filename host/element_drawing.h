// How the host puts each kind of picture element on a canvas. Every
// picture's pure black is transparent; pixels are sampled nearest-neighbour,
// as an 8-bit panel draws, so a picture at whole-degree steps keeps its
// colours and a turned line stays unbroken.
#pragma once

#include "canvas.h"
#include "picture.h"
#include "picture_images.h"

namespace host {

struct Point {
    int x = 0;
    int y = 0;
};

// A picture with its top-left corner at a gauge point.
void drawPicture(Canvas& canvas, PictureImages& images, const Picture& picture, Point at);

// A needle: the picture turned clockwise by `degrees` about the pivot pixel
// (the element's offset), with that pixel on the gauge point `position`.
// Returns false, drawing nothing, for an angle that is no finite number.
bool drawNeedle(Canvas& canvas, PictureImages& images, const Picture& picture, Point position, Point pivot,
                double degrees);

// A sprite: the texture, shifted along its own axes and turned about its
// centre, shows through the window picture placed at `window`. The texture
// centre (a point between pixels: (128,128) is the middle of a 256 x 256
// texture) lies on the window's middle before the shift. A positive turn
// is counter-clockwise, the sense opposite to a needle, so a texture turned
// by -a lines up with a needle turned by a; a positive x shift moves the
// texture right, a positive y shift down (before the turn).
struct SpriteMotion {
    double shiftX = 0.0;
    double shiftY = 0.0;
    double turnDegrees = 0.0;
    double textureScaleX = 1.0;
    double textureScaleY = 1.0;
    Point textureCentre;
};
// Returns false, drawing nothing, when the motion holds a number that is not
// finite or a texture scale of zero.
bool drawSprite(Canvas& canvas, PictureImages& images, const Picture& texture, const Picture& windowPicture,
                Point window, const SpriteMotion& motion);

// The gauge rectangle a needle can cover at any angle.
struct Bounds {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;  // exclusive
    int y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};
Bounds needleReach(const Picture& picture, Point position, Point pivot);

}  // namespace host
