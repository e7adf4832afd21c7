// How the host puts each kind of picture element on a canvas. Every
// picture's pure black is transparent; pixels are sampled nearest-neighbour,
// as an 8-bit panel draws, so a picture at whole-degree steps keeps its
// colours and a turned line stays unbroken.
#pragma once

#include "host/drawing/canvas.h"
#include "host/drawing/picture_images.h"
#include "host/drawing/pixel_geometry.h"
#include "host/drawing/row_spans.h"
#include "host/drawing/turned_drawing.h"
#include "host/loaded_module/picture.h"

namespace host {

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

// A picture element worked out for one drawing on a canvas: how it is put
// there and which canvas pixels it can change, so that a frame can paint
// it whole or repaint any part of it with the same pixels.
struct PlacedPicture {
    enum class Way {
        nothing,
        copy,    // the covering runs, top-left corner on canvas pixel (left, top)
        turned,  // sampled by the host
        pixman,  // mapped so far out that pixman draws it, over the whole region only
    };
    Way way = Way::nothing;
    const PictureRuns* runs = nullptr;
    long left = 0;
    long top = 0;
    TurnedPlacement turned;
    const Picture* source = nullptr;
    const Picture* mask = nullptr;
    Point maskAt;
    pixman_transform inverse{};
    Bounds region;
    // The canvas pixels it can change lie in these rows, each in at(y).
    Bounds area;
    Span at(int y) const {
        return way == Way::turned ? turned.rows[static_cast<std::size_t>(y - area.y0)]
                                  : Span{area.x0, area.x1};
    }
};

// A picture with its top-left corner at a gauge point.
void placePicture(PlacedPicture& placed, const Canvas& canvas, PictureImages& images, const Picture& picture,
                  Point at);
// A needle: the picture turned clockwise by `degrees` about the pivot pixel
// (the element's offset), with that pixel on the gauge point `position`.
// Returns false, placing nothing, for an angle that is no finite number.
bool placeNeedle(PlacedPicture& placed, const Canvas& canvas, PictureImages& images, const Picture& picture,
                 Point position, Point pivot, double degrees);
// A sprite; false, placing nothing, when the motion holds a number that is
// not finite or a texture scale of zero.
bool placeSprite(PlacedPicture& placed, const Canvas& canvas, PictureImages& images, const Picture& texture,
                 const Picture& windowPicture, Point window, const SpriteMotion& motion);
// The placed picture over the canvas where `clip` allows; a picture that
// pixman draws is drawn over its whole region, whatever the clip.
void paintPlaced(Canvas& canvas, PictureImages& images, const PlacedPicture& placed, const RowSpans& clip);

// The gauge rectangle a needle can cover at any angle.
Bounds needleReach(const Picture& picture, Point position, Point pivot);

}  // namespace host
