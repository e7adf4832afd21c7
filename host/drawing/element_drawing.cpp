#include "host/drawing/element_drawing.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "host/drawing/turned_drawing.h"

namespace host {
namespace {

struct Vector {
    double x;
    double y;
};

// x' = xx x + xy y + tx, y' = yx x + yy y + ty
struct Affine {
    double xx, xy, tx;
    double yx, yy, ty;
    Vector operator()(Vector v) const { return {xx * v.x + xy * v.y + tx, yx * v.x + yy * v.y + ty}; }
};

struct Turn {
    double cos;
    double sin;
};

// A clockwise turn on the screen, where y points down. Reducing first keeps
// large angles exact; whole quarter turns get exact values.
Turn clockwise(double degrees) {
    // fmod is exact and leaves an angle within a turn as it is; within a
    // turn the quarters are the multiples of 90 there are.
    const double reduced = std::fabs(degrees) < 360.0 ? degrees : std::fmod(degrees, 360.0);
    if (reduced == 0.0 || reduced == 90.0 || reduced == -90.0 || reduced == 180.0 || reduced == -180.0 ||
        reduced == 270.0 || reduced == -270.0) {
        static constexpr std::array<Turn, 4> quarters{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
        return quarters[static_cast<std::size_t>((static_cast<int>(reduced / 90.0) + 4) % 4)];
    }
    const double radians = reduced * std::numbers::pi / 180.0;
    return {std::cos(radians), std::sin(radians)};
}

// The canvas pixels that the rectangle [x0, x1) x [y0, y1) of a picture
// mapped by `forward` can touch.
Bounds reachOnCanvas(const Canvas& canvas, const Affine& forward, double x0, double y0, double x1,
                     double y1) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Vector corner : {Vector{x0, y0}, Vector{x1, y0}, Vector{x0, y1}, Vector{x1, y1}}) {
        const Vector v = forward(corner);
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
    }
    // Clamped first, then rounded: the same, since the limits are whole,
    // and within them truncation makes the floor and ceiling cheaply.
    const auto floorTo = [](double v, int limit) {
        return static_cast<int>(std::clamp(v, 0.0, double(limit)));
    };
    const auto ceilTo = [](double v, int limit) {
        const double clamped = std::clamp(v, 0.0, double(limit));
        const int whole = static_cast<int>(clamped);
        return whole < clamped ? whole + 1 : whole;
    };
    return Bounds{floorTo(minX, canvas.width()), floorTo(minY, canvas.height()), ceilTo(maxX, canvas.width()),
                  ceilTo(maxY, canvas.height())};
}

Bounds reachOnCanvas(const Canvas& canvas, const Affine& forward, int width, int height) {
    return reachOnCanvas(canvas, forward, 0, 0, width, height);
}

Bounds intersect(Bounds a, Bounds b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The 16.16 form pixman samples through; nothing beyond its range, where
// the picture lies far off the canvas anyway.
std::optional<pixman_transform> fixedForm(const Affine& inverse) {
    const double matrix[3][3]{
        {inverse.xx, inverse.xy, inverse.tx}, {inverse.yx, inverse.yy, inverse.ty}, {0, 0, 1}};
    return fixedTransform(matrix);
}

// Places `source` over the canvas in `region` (canvas pixels), sampled
// nearest-neighbour through `inverse`, which maps canvas points to source
// points; the optional mask is untransformed, its pixel (0,0) on canvas
// pixel `maskAt`. pixman samples at pixel centres. The host's own drawing
// takes every region but those mapped to the edge of pixman's range, and
// only the part of it that the picture's covering pixels can reach, a
// pixel wider all round for the rounding of pixman's fixed point.
void placeTransformed(PlacedPicture& placed, const Canvas& canvas, PictureImages& images,
                      const Picture& source, const Affine& forward, const Affine& inverse, Bounds region,
                      const Picture* mask = nullptr, Point maskAt = {}) {
    placed.way = PlacedPicture::Way::nothing;
    placed.area = Bounds{};
    if (region.empty()) return;
    const std::optional<pixman_transform> fixed = fixedForm(inverse);
    if (!fixed) return;
    const TurnedMask turnedMask{mask != nullptr ? &images.runs(*mask) : nullptr, maskAt};
    const PictureRuns& runs = images.runs(source);
    if (runs.coveredX1 <= runs.coveredX0) return;  // all of it lets through what lies beneath
    Bounds reach =
        reachOnCanvas(canvas, forward, runs.coveredX0, runs.coveredY0, runs.coveredX1, runs.coveredY1);
    reach = intersect(region, Bounds{reach.x0 - 1, reach.y0 - 1, reach.x1 + 1, reach.y1 + 1});
    if (placeTurned(placed.turned, runs, *fixed, region, reach, turnedMask)) {
        if (placed.turned.reach.empty()) return;
        placed.way = PlacedPicture::Way::turned;
        placed.area = placed.turned.reach;
        return;
    }
    placed.way = PlacedPicture::Way::pixman;
    placed.source = &source;
    placed.mask = mask;
    placed.maskAt = maskAt;
    placed.inverse = *fixed;
    placed.region = region;
    placed.area = region;
}

void compositeByPixman(Canvas& canvas, PictureImages& images, const PlacedPicture& placed) {
    const Bounds region = placed.region;
    pixman_image_t* image = images.colour(*placed.source);
    pixman_image_set_transform(image, &placed.inverse);
    pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_OVER, image,
                             placed.mask != nullptr ? images.mask(*placed.mask) : nullptr, canvas.image(),
                             region.x0, region.y0, region.x0 - placed.maskAt.x, region.y0 - placed.maskAt.y,
                             region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0);
    pixman_image_set_transform(image, nullptr);  // the image is shared by later drawings
}

// Each covering pixel of `from` over `to`. Written for every pixel, so that
// the compiler can do several at once: faster than copying short runs.
void overlay(const std::uint32_t* __restrict from, std::uint32_t* __restrict to, long count) {
    for (long i = 0; i < count; ++i) to[i] = from[i] != 0 ? from[i] : to[i];
}

// Runs shorter than this on average are overlaid rather than copied.
constexpr long shortRun = 24;

}  // namespace

void placePicture(PlacedPicture& placed, const Canvas& canvas, PictureImages& images, const Picture& picture,
                  Point at) {
    placed.way = PlacedPicture::Way::nothing;
    placed.area = Bounds{};
    const long left = static_cast<long>(at.x) - canvas.originX();
    const long top = static_cast<long>(at.y) - canvas.originY();
    const PictureRuns& runs = images.runs(picture);
    if (runs.coveredX1 <= runs.coveredX0) return;
    // Only the rectangle of its covering pixels changes the canvas.
    const long x0 = std::max(0L, left + runs.coveredX0), y0 = std::max(0L, top + runs.coveredY0);
    const long x1 = std::min<long>(canvas.width(), left + runs.coveredX1);
    const long y1 = std::min<long>(canvas.height(), top + runs.coveredY1);
    if (x1 <= x0 || y1 <= y0) return;
    placed.way = PlacedPicture::Way::copy;
    placed.runs = &runs;
    placed.left = left;
    placed.top = top;
    placed.area =
        Bounds{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
}

void paintPlaced(Canvas& canvas, PictureImages& images, const PlacedPicture& placed, const RowSpans& clip) {
    switch (placed.way) {
        case PlacedPicture::Way::nothing:
            return;
        case PlacedPicture::Way::turned:
            paintTurned(canvas, placed.turned, clip);
            return;
        case PlacedPicture::Way::pixman:
            compositeByPixman(canvas, images, placed);
            return;
        case PlacedPicture::Way::copy:
            break;
    }
    // Pure black covers nothing and every other colour covers wholly, so
    // drawing over is copying the covering runs.
    const PictureRuns& runs = *placed.runs;
    const long left = placed.left, top = placed.top;
    const int y0 = std::max(placed.area.y0, clip.firstRow()), y1 = std::min(placed.area.y1, clip.endRow());
    for (int y = y0; y < y1; ++y) {
        const Span span = intersect(Span{placed.area.x0, placed.area.x1}, clip.at(y));
        if (span.empty()) continue;
        const long pictureY = y - top;
        const std::size_t firstRun = runs.rowStarts[pictureY], endRun = runs.rowStarts[pictureY + 1];
        if (firstRun == endRun) continue;
        const std::uint32_t* from = runs.row(static_cast<int>(pictureY));
        std::uint32_t* to = canvas.row(y);
        const long from0 = std::max<long>(runs.runs[firstRun].x0, span.x0 - left);
        const long from1 = std::min<long>(runs.runs[endRun - 1].x1, span.x1 - left);
        if (from0 >= from1) continue;
        if (from1 - from0 < shortRun * static_cast<long>(endRun - firstRun)) {
            overlay(from + from0, to + (left + from0), from1 - from0);
            continue;
        }
        for (std::size_t r = firstRun; r < endRun; ++r) {
            const long start = std::max<long>(runs.runs[r].x0, from0);
            const long end = std::min<long>(runs.runs[r].x1, from1);
            if (start < end) std::copy(from + start, from + end, to + (left + start));
        }
    }
}

bool placeNeedle(PlacedPicture& placed, const Canvas& canvas, PictureImages& images, const Picture& picture,
                 Point position, Point pivot, double degrees) {
    placed.way = PlacedPicture::Way::nothing;
    placed.area = Bounds{};
    if (!std::isfinite(degrees)) return false;
    const Turn turn = clockwise(degrees);
    // The pivot pixel's centre goes to the centre of the position's pixel.
    const Vector onCanvas{position.x - double(canvas.originX()) + 0.5,
                          position.y - double(canvas.originY()) + 0.5};
    const Vector inPicture{pivot.x + 0.5, pivot.y + 0.5};
    const Affine forward{turn.cos, -turn.sin, onCanvas.x - (turn.cos * inPicture.x - turn.sin * inPicture.y),
                         turn.sin, turn.cos,  onCanvas.y - (turn.sin * inPicture.x + turn.cos * inPicture.y)};
    const Affine inverse{turn.cos,  turn.sin, inPicture.x - (turn.cos * onCanvas.x + turn.sin * onCanvas.y),
                         -turn.sin, turn.cos, inPicture.y - (-turn.sin * onCanvas.x + turn.cos * onCanvas.y)};
    placeTransformed(placed, canvas, images, picture, forward, inverse,
                     reachOnCanvas(canvas, forward, picture.width, picture.height));
    return true;
}

bool placeSprite(PlacedPicture& placed, const Canvas& canvas, PictureImages& images, const Picture& texture,
                 const Picture& windowPicture, Point window, const SpriteMotion& motion) {
    placed.way = PlacedPicture::Way::nothing;
    placed.area = Bounds{};
    for (const double v :
         {motion.shiftX, motion.shiftY, motion.turnDegrees, motion.textureScaleX, motion.textureScaleY})
        if (!std::isfinite(v)) return false;
    if (motion.textureScaleX == 0.0 || motion.textureScaleY == 0.0) return false;

    // Opposite to a needle: a clockwise turn by minus the sprite's turn.
    const Turn turn = clockwise(-motion.turnDegrees);
    const double sx = motion.textureScaleX, sy = motion.textureScaleY;
    const long long windowX = static_cast<long long>(window.x) - canvas.originX();
    const long long windowY = static_cast<long long>(window.y) - canvas.originY();
    if (windowX >= canvas.width() || windowY >= canvas.height() || windowX + windowPicture.width <= 0 ||
        windowY + windowPicture.height <= 0)
        return true;  // the window lies off the canvas
    const Point windowOnCanvas{static_cast<int>(windowX), static_cast<int>(windowY)};
    const Vector middle{windowOnCanvas.x + windowPicture.width / 2.0,
                        windowOnCanvas.y + windowPicture.height / 2.0};
    const Vector centre{double(motion.textureCentre.x), double(motion.textureCentre.y)};

    // canvas = middle + turn(scale(texture - centre) + shift)
    const Vector moved{-sx * centre.x + motion.shiftX, -sy * centre.y + motion.shiftY};
    const Affine forward{turn.cos * sx, -turn.sin * sy, middle.x + turn.cos * moved.x - turn.sin * moved.y,
                         turn.sin * sx, turn.cos * sy,  middle.y + turn.sin * moved.x + turn.cos * moved.y};
    // texture = centre + (unturn(canvas - middle) - shift) / scale
    const Affine inverse{turn.cos / sx,
                         turn.sin / sx,
                         centre.x - (turn.cos * middle.x + turn.sin * middle.y + motion.shiftX) / sx,
                         -turn.sin / sy,
                         turn.cos / sy,
                         centre.y - (-turn.sin * middle.x + turn.cos * middle.y + motion.shiftY) / sy};

    const Bounds windowArea =
        intersect(Bounds{windowOnCanvas.x, windowOnCanvas.y, windowOnCanvas.x + windowPicture.width,
                         windowOnCanvas.y + windowPicture.height},
                  Bounds{0, 0, canvas.width(), canvas.height()});
    const Bounds region =
        intersect(windowArea, reachOnCanvas(canvas, forward, texture.width, texture.height));
    placeTransformed(placed, canvas, images, texture, forward, inverse, region, &windowPicture,
                     windowOnCanvas);
    return true;
}

Bounds needleReach(const Picture& picture, Point position, Point pivot) {
    double radius = 0;
    for (const Vector corner :
         {Vector{0, 0}, Vector{double(picture.width), 0}, Vector{0, double(picture.height)},
          Vector{double(picture.width), double(picture.height)}})
        radius = std::max(radius, std::hypot(corner.x - (pivot.x + 0.5), corner.y - (pivot.y + 0.5)));
    const long long reach = static_cast<long long>(std::ceil(radius));
    const auto clamped = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, INT32_MIN / 2, INT32_MAX / 2));
    };
    return Bounds{clamped(position.x - reach), clamped(position.y - reach), clamped(position.x + reach + 1),
                  clamped(position.y + reach + 1)};
}

}  // namespace host
