#include "turned_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace host {
namespace {

// Samples whose 16.16 coordinates stay within this many pixels of the
// origin step along a row in 32 bits without wrapping, as pixman's do.
constexpr std::int64_t safeReach = std::int64_t{1} << 14;

// pixman_transform_point_3d for an affine transform: each coordinate
// floor((sum of matrix times vector + 0x8000) / 0x10000), exact in 64 bits
// within the safe reach.
std::int64_t mapped(const pixman_transform& t, int row, std::int64_t x, std::int64_t y) {
    const std::int64_t sum = std::int64_t{t.matrix[row][0]} * x + std::int64_t{t.matrix[row][1]} * y +
                             std::int64_t{t.matrix[row][2]} * pixman_fixed_1 + 0x8000;
    return sum >> 16;  // arithmetic: a floor, as pixman's shift of a signed value
}

bool mapsNear(const pixman_transform& inverse, Bounds region) {
    // Affine, so the corners of the region (one pixel wider all round, as
    // pixman checks it) bound every sample.
    for (const int x : {region.x0 - 1, region.x1 + 1})
        for (const int y : {region.y0 - 1, region.y1 + 1})
            for (const int row : {0, 1}) {
                const std::int64_t c = mapped(inverse, row, pixman_int_to_fixed(x), pixman_int_to_fixed(y));
                if (c <= -(safeReach << 16) || c >= (safeReach << 16)) return false;
            }
    return true;
}

// The steps of a row, a few either side, at which start + i * step can lie
// in [low, high), with `inverse` 1 / step (0 for no step); the exact test
// is made per pixel, so this only saves work.
void narrow(double start, double inverse, double low, double high, int& first, int& last) {
    if (inverse == 0) return;
    double from = (low - start) * inverse, to = (high - start) * inverse;
    if (from > to) std::swap(from, to);
    from = std::clamp(from, -2.0, last + 2.0);
    to = std::clamp(to, -2.0, last + 2.0);
    first = std::max(first, static_cast<int>(from) - 2);
    last = std::min(last, static_cast<int>(to) + 2);
}

}  // namespace

std::optional<pixman_transform> fixedTransform(const double (&m)[3][3]) {
    pixman_transform fixed;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const double d = m[j][i];
            if (!(d >= -32767.0 && d <= 32767.0)) return std::nullopt;
            // floor(d * 65536 + 0.5), as pixman converts; within the range
            // it fits 32 bits, and truncation with a step down below zero
            // is the floor, without a libm call.
            const double scaled = d * 65536.0 + 0.5;
            auto whole = static_cast<std::int32_t>(scaled);
            if (static_cast<double>(whole) > scaled) --whole;
            fixed.matrix[j][i] = whole;
        }
    return fixed;
}

bool drawTurned(Canvas& canvas, const PictureRuns& source, const pixman_transform& inverse, Bounds region,
                Bounds reach, TurnedMask mask) {
    if (region.empty()) return true;
    if (inverse.matrix[2][0] != 0 || inverse.matrix[2][1] != 0 || inverse.matrix[2][2] != pixman_fixed_1 ||
        !mapsNear(inverse, region))
        return false;
    region = reach;
    if (region.empty()) return true;
    // pixman's fetcher maps each row's first pixel centre and steps by the
    // first column along it; the next row's first sample is the second
    // column further, exactly. A pixel's sample is
    // pixman_fixed_to_int(c - pixman_fixed_e).
    const std::int32_t stepX = inverse.matrix[0][0], stepY = inverse.matrix[1][0];
    const std::int32_t rowStepX = inverse.matrix[0][1], rowStepY = inverse.matrix[1][1];
    const std::int64_t centreX = pixman_int_to_fixed(region.x0) + pixman_fixed_1 / 2;
    const std::int64_t centreY = pixman_int_to_fixed(region.y0) + pixman_fixed_1 / 2;
    auto startX = static_cast<std::int32_t>(mapped(inverse, 0, centreX, centreY) - pixman_fixed_e);
    auto startY = static_cast<std::int32_t>(mapped(inverse, 1, centreX, centreY) - pixman_fixed_e);
    const auto width = static_cast<std::uint32_t>(source.width);
    const auto height = static_cast<std::uint32_t>(source.height);
    // Outside the covered rectangle every sample is transparent.
    const double fromX = double(source.coveredX0) * pixman_fixed_1,
                 toX = double(source.coveredX1) * pixman_fixed_1;
    const double fromY = double(source.coveredY0) * pixman_fixed_1,
                 toY = double(source.coveredY1) * pixman_fixed_1;
    const double inverseX = stepX != 0 ? 1.0 / stepX : 0, inverseY = stepY != 0 ? 1.0 / stepY : 0;
    const int lastStep = region.x1 - region.x0 - 1;
    const int maskShift = region.x0 - mask.at.x;  // step i is mask column i + maskShift

    for (int y = region.y0; y < region.y1; ++y, startX += rowStepX, startY += rowStepY) {
        int first = 0, last = lastStep;
        const std::uint32_t* maskRow = nullptr;
        if (mask.picture != nullptr) {
            const int maskY = y - mask.at.y;
            if (maskY < 0 || maskY >= mask.picture->height) continue;
            maskRow = mask.picture->row(maskY);
            first = std::max(first, -maskShift);
            last = std::min(last, mask.picture->width - 1 - maskShift);
        }
        narrow(startX, inverseX, fromX, toX, first, last);
        narrow(startY, inverseY, fromY, toY, first, last);
        if (first > last) continue;
        std::uint32_t* out = canvas.row(y) + region.x0;
        std::int32_t sampleX = startX + first * stepX, sampleY = startY + first * stepY;
        for (int i = first; i <= last; ++i, sampleX += stepX, sampleY += stepY) {
            // Negative samples shift to negative columns, which wrap past
            // the width as unsigned numbers.
            const auto column = static_cast<std::uint32_t>(sampleX >> 16);
            const auto line = static_cast<std::uint32_t>(sampleY >> 16);
            if (column >= width || line >= height) continue;
            if (maskRow != nullptr && maskRow[i + maskShift] == 0) continue;
            const std::uint32_t colour = source.colours[line * width + column];
            out[i] = colour != 0 ? colour : out[i];  // no branch on the picture's holes
        }
    }
    return true;
}

}  // namespace host
