#include "host/drawing/turned_drawing.h"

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
    // pixman checks it) bound every sample. At a whole pixel (x, y) the
    // mapped coordinate is m0 x + m1 y + m2 exactly: the rounding term
    // lies below one unit of the 16.16 form.
    for (const int x : {region.x0 - 1, region.x1 + 1})
        for (const int y : {region.y0 - 1, region.y1 + 1})
            for (const int row : {0, 1}) {
                const std::int64_t c = std::int64_t{inverse.matrix[row][0]} * x +
                                       std::int64_t{inverse.matrix[row][1]} * y + inverse.matrix[row][2];
                if (c <= -(safeReach << 16) || c >= (safeReach << 16)) return false;
            }
    return true;
}

// Along one axis, the steps i of a row at which the sample start + i * step
// can lie in [low, high), the covered rows or columns of the picture in
// 16.16: between (low - start) / step and (high - start) / step, where
// start moves by the same amount each row. Those quotients err by far less
// than a step, so the floor of the first and one past the floor of the
// second hold every step inside; the exact test is made per pixel, so this
// only saves work.
struct Narrowing {
    std::int64_t start = 0;  // at the first row
    std::int64_t rowStep = 0;
    std::int64_t low = 0;
    std::int64_t high = 0;
    bool still = false;  // no step along the row
    double from = 0;     // the quotients at the first row, the lesser first
    double to = 0;
    double perRow = 0;

    Narrowing(std::int64_t firstStart, std::int32_t perRowStep, std::int32_t step, std::int64_t lowEnd,
              std::int64_t highEnd)
        : start(firstStart), rowStep(perRowStep), low(lowEnd), high(highEnd), still(step == 0) {
        if (still) return;
        const double inverse = 1.0 / double(step);
        const double atLow = double(low - start) * inverse, atHigh = double(high - start) * inverse;
        from = std::min(atLow, atHigh);
        to = std::max(atLow, atHigh);
        perRow = -double(rowStep) * inverse;
    }

    // Narrows [first, last] (first never negative) for the row; last <
    // first when no step can be inside.
    void apply(int row, int& first, int& last) const {
        if (first > last) return;
        if (still) {
            const std::int64_t sample = start + row * rowStep;
            if (sample < low || sample >= high) last = first - 1;
            return;
        }
        const double shift = row * perRow;
        const double lower = from + shift, upper = to + shift;
        if (!(upper >= first - 2.0 && lower <= last + 2.0)) {
            last = first - 1;
            return;
        }
        // Where they matter the quotients are not negative, so truncation is the floor.
        if (lower > first) first = static_cast<int>(lower);
        if (upper < last) last = std::max(first - 1, static_cast<int>(upper) + 1);
    }
};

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

bool placeTurned(TurnedPlacement& placement, const PictureRuns& source, const pixman_transform& inverse,
                 Bounds region, Bounds reach, TurnedMask mask) {
    placement.source = &source;
    placement.inverse = inverse;
    placement.mask = mask;
    placement.reach = Bounds{};
    placement.rows.clear();
    if (region.empty()) return true;
    if (inverse.matrix[2][0] != 0 || inverse.matrix[2][1] != 0 || inverse.matrix[2][2] != pixman_fixed_1 ||
        !mapsNear(inverse, region))
        return false;
    if (reach.empty()) return true;
    placement.reach = reach;
    // pixman's fetcher maps each row's first pixel centre and steps by the
    // first column along it; the next row's first sample is the second
    // column further, exactly. A pixel's sample is
    // pixman_fixed_to_int(c - pixman_fixed_e).
    const std::int64_t centreX = pixman_int_to_fixed(reach.x0) + pixman_fixed_1 / 2;
    const std::int64_t centreY = pixman_int_to_fixed(reach.y0) + pixman_fixed_1 / 2;
    const std::int64_t startX = mapped(inverse, 0, centreX, centreY) - pixman_fixed_e;
    const std::int64_t startY = mapped(inverse, 1, centreX, centreY) - pixman_fixed_e;
    // Outside the covered rectangle every sample is transparent.
    const Narrowing alongX(startX, inverse.matrix[0][1], inverse.matrix[0][0],
                           std::int64_t{source.coveredX0} * pixman_fixed_1,
                           std::int64_t{source.coveredX1} * pixman_fixed_1);
    const Narrowing alongY(startY, inverse.matrix[1][1], inverse.matrix[1][0],
                           std::int64_t{source.coveredY0} * pixman_fixed_1,
                           std::int64_t{source.coveredY1} * pixman_fixed_1);
    const int lastStep = reach.x1 - reach.x0 - 1;
    const int maskShift = reach.x0 - mask.at.x;  // step i is mask column i + maskShift
    placement.rows.resize(static_cast<std::size_t>(reach.y1 - reach.y0));
    for (int y = reach.y0; y < reach.y1; ++y) {
        const int row = y - reach.y0;
        int first = 0, last = lastStep;
        if (mask.picture != nullptr) {
            const int maskY = y - mask.at.y;
            if (maskY < 0 || maskY >= mask.picture->height) last = -1;
            first = std::max(first, -maskShift);
            last = std::min(last, mask.picture->width - 1 - maskShift);
        }
        alongX.apply(row, first, last);
        alongY.apply(row, first, last);
        placement.rows[static_cast<std::size_t>(row)] =
            first <= last ? Span{reach.x0 + first, reach.x0 + last + 1} : Span{};
    }
    return true;
}

void paintTurned(Canvas& canvas, const TurnedPlacement& placement, const RowSpans& clip) {
    const Bounds reach = placement.reach;
    if (reach.empty() || placement.source == nullptr) return;
    const PictureRuns& source = *placement.source;
    const pixman_transform& inverse = placement.inverse;
    const std::int32_t stepX = inverse.matrix[0][0], stepY = inverse.matrix[1][0];
    const std::int32_t rowStepX = inverse.matrix[0][1], rowStepY = inverse.matrix[1][1];
    const std::int64_t centreX = pixman_int_to_fixed(reach.x0) + pixman_fixed_1 / 2;
    const std::int64_t centreY = pixman_int_to_fixed(reach.y0) + pixman_fixed_1 / 2;
    const std::int64_t startX = mapped(inverse, 0, centreX, centreY) - pixman_fixed_e;
    const std::int64_t startY = mapped(inverse, 1, centreX, centreY) - pixman_fixed_e;
    const auto width = static_cast<std::uint32_t>(source.width);
    const auto height = static_cast<std::uint32_t>(source.height);
    const TurnedMask& mask = placement.mask;
    const int y0 = std::max(reach.y0, clip.firstRow()), y1 = std::min(reach.y1, clip.endRow());
    for (int y = y0; y < y1; ++y) {
        const int row = y - reach.y0;
        const Span span = intersect(placement.rows[static_cast<std::size_t>(row)], clip.at(y));
        if (span.empty()) continue;
        const std::uint32_t* maskRow = mask.picture != nullptr ? mask.picture->row(y - mask.at.y) : nullptr;
        std::uint32_t* out = canvas.row(y);
        const int first = span.x0 - reach.x0;
        // Within the safe reach these sums fit 32 bits, as pixman's do.
        auto sampleX =
            static_cast<std::int32_t>(startX + std::int64_t{row} * rowStepX + std::int64_t{first} * stepX);
        auto sampleY =
            static_cast<std::int32_t>(startY + std::int64_t{row} * rowStepY + std::int64_t{first} * stepY);
        const std::uint32_t* colours = source.colours.data();
        for (int x = span.x0; x < span.x1; ++x, sampleX += stepX, sampleY += stepY) {
            // Negative samples shift to negative columns, which wrap past
            // the width as unsigned numbers.
            const auto column = static_cast<std::uint32_t>(sampleX >> 16);
            const auto line = static_cast<std::uint32_t>(sampleY >> 16);
            if (column >= width || line >= height) continue;
            if (maskRow != nullptr && maskRow[x - mask.at.x] == 0) continue;
            const std::uint32_t colour = colours[line * width + column];
            out[x] = colour != 0 ? colour : out[x];  // no branch on the picture's holes
        }
    }
}

}  // namespace host
