#include "turned_drawing.h"

#include <algorithm>
#include <cstdint>

namespace host {
namespace {

// Samples whose 16.16 coordinates stay within this many pixels of the
// origin can be stepped along a row in 32 bits, as pixman steps them.
constexpr std::int64_t safeReach = std::int64_t{1} << 14;

std::int64_t floorDivide(std::int64_t a, std::int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
std::int64_t ceilDivide(std::int64_t a, std::int64_t b) { return -floorDivide(-a, b); }

// Narrows [first, last] to the steps i at which 0 <= start + i * step <= highest.
void keepInside(std::int64_t start, std::int64_t step, std::int64_t highest, std::int64_t& first,
                std::int64_t& last) {
    if (step == 0) {
        if (start < 0 || start > highest) last = first - 1;
    } else if (step > 0) {
        first = std::max(first, ceilDivide(-start, step));
        last = std::min(last, floorDivide(highest - start, step));
    } else {
        first = std::max(first, ceilDivide(start - highest, -step));
        last = std::min(last, floorDivide(start, -step));
    }
}

bool mapsNear(const pixman_transform& inverse, Bounds region) {
    // Affine, so the corners of the region (one pixel wider all round, as
    // pixman checks it) bound every sample.
    for (const int x : {region.x0 - 1, region.x1 + 1})
        for (const int y : {region.y0 - 1, region.y1 + 1}) {
            pixman_vector v{{pixman_int_to_fixed(x), pixman_int_to_fixed(y), pixman_fixed_1}};
            if (!pixman_transform_point_3d(&inverse, &v)) return false;
            for (const pixman_fixed_t c : {v.vector[0], v.vector[1]})
                if (c <= -(safeReach << 16) || c >= (safeReach << 16)) return false;
        }
    return true;
}

}  // namespace

bool drawTurned(Canvas& canvas, const PictureRuns& source, const pixman_transform& inverse, Bounds region,
                TurnedMask mask) {
    if (region.empty()) return true;
    if (inverse.matrix[2][0] != 0 || inverse.matrix[2][1] != 0 || inverse.matrix[2][2] != pixman_fixed_1 ||
        !mapsNear(inverse, region))
        return false;
    const std::int64_t stepX = inverse.matrix[0][0], stepY = inverse.matrix[1][0];
    const std::int64_t width = region.x1 - region.x0;
    for (int y = region.y0; y < region.y1; ++y) {
        std::int64_t first = 0, last = width - 1;
        const std::uint32_t* maskRow = nullptr;
        const std::int64_t maskShift =
            std::int64_t{region.x0} - mask.at.x;  // step i is mask column i + shift
        if (mask.picture != nullptr) {
            const int maskY = y - mask.at.y;
            if (maskY < 0 || maskY >= mask.picture->height) continue;
            maskRow = mask.picture->row(maskY);
            keepInside(maskShift, 1, mask.picture->width - 1, first, last);
        }
        // The sample of the row's first pixel centre, as pixman's fetcher
        // takes it; a pixel's sample is pixman_fixed_to_int(c - pixman_fixed_e).
        pixman_vector v{{pixman_int_to_fixed(region.x0) + pixman_fixed_1 / 2,
                         pixman_int_to_fixed(y) + pixman_fixed_1 / 2, pixman_fixed_1}};
        if (!pixman_transform_point_3d(&inverse, &v)) return false;  // mapsNear has ruled this out
        const std::int64_t startX = std::int64_t{v.vector[0]} - pixman_fixed_e;
        const std::int64_t startY = std::int64_t{v.vector[1]} - pixman_fixed_e;
        keepInside(startX, stepX, (std::int64_t{source.width} << 16) - 1, first, last);
        keepInside(startY, stepY, (std::int64_t{source.height} << 16) - 1, first, last);
        if (first > last) continue;
        std::uint32_t* out = canvas.row(y) + region.x0;
        std::int64_t sampleX = startX + first * stepX, sampleY = startY + first * stepY;
        for (std::int64_t i = first; i <= last; ++i, sampleX += stepX, sampleY += stepY) {
            if (maskRow != nullptr && maskRow[i + maskShift] == 0) continue;
            const std::uint32_t colour = source.row(static_cast<int>(sampleY >> 16))[sampleX >> 16];
            if (colour != 0) out[i] = colour;
        }
    }
    return true;
}

}  // namespace host
