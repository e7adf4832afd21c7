/*
 * Turns the changed rectangle of one frame into the GIF blocks that show it, through a giflib
 * handle whose output is gathered in memory. encode numbers the colours itself while they fit one
 * palette and otherwise lets giflib reduce the enlarged picture; both ways end in a palette and an
 * enlarged index picture, which giflib compresses. It passes the bytes to collect, which appends
 * them to out_, and encode hands that buffer to its caller. Handle and buffers serve one call
 * after another, so an encoder can run only one encode at a time.
 */
#include "gif_frame_encoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <new>

#include "colour_table.h"

namespace gaugeview {
namespace {

// A GIF palette has a power of two entries, and GifMakeMapObject refuses other counts: 5 colours
// give 8, a single one gives 2.
int paletteSizeFor(int colours) {
    int size = 2;
    while (size < colours) size *= 2;
    return size;
}

// Frees the palette on the throwing paths too; EGifPutImageDesc keeps a copy of its own.
struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

ColourMap makeMap(int size) {
    ColourMap map(GifMakeMapObject(size, nullptr));
    if (!map) throw std::bad_alloc();
    return map;
}

}  // namespace

GifFrameEncoder::GifFrameEncoder(int scale) : scale_(scale) {
    int error = 0;
    // giflib keeps `this` as UserData for collect, so the encoder must stay at one address while
    // the handle lives.
    gif_ = EGifOpen(this, &GifFrameEncoder::collect, &error);
    if (gif_ == nullptr) throw std::bad_alloc();
}

GifFrameEncoder::~GifFrameEncoder() {
    // Closing writes the file's trailer, which belongs to no frame.
    out_.clear();
    EGifCloseFile(gif_, nullptr);
}

// giflib takes a returned count other than `length` as a failed write.
int GifFrameEncoder::collect(GifFileType* gif, const std::uint8_t* bytes, int length) {
    auto& out = static_cast<GifFrameEncoder*>(gif->UserData)->out_;
    out.insert(out.end(), bytes, bytes + length);
    return length;
}

std::vector<std::uint8_t> GifFrameEncoder::encode(const GifFrame& frame) {
    const int w = frame.w, h = frame.h;
    const int wideW = w * scale_, wideH = h * scale_;
    const auto shownAt = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * w + x]; };
    indexes_.resize(static_cast<std::size_t>(wideW) * wideH);
    // Each pixel's index in the order colours come, one lookup a run.
    ColourTable palette;
    firstIndexes_.resize(static_cast<std::size_t>(w) * h);
    bool fits = true;
    for (int y = 0; y < h && fits; ++y) {
        // Differs from the row's first pixel, so each row begins with a lookup.
        std::uint32_t last = ~shownAt(0, y);
        int index = 0;
        for (int x = 0; x < w && fits; ++x) {
            // A negative index means the table is full and ends both loops; the indexes stored so
            // far are then not used.
            if (shownAt(x, y) != last) last = shownAt(x, y), index = palette.insert(last), fits = index >= 0;
            firstIndexes_[static_cast<std::size_t>(y) * w + x] = static_cast<GifByteType>(index);
        }
    }
    ColourMap map;
    if (fits) {
        // Ascending colours, so that an animation's bytes do not hang on the order pixels come in.
        const auto renumbered = palette.sortColours();
        map = makeMap(paletteSizeFor(palette.size()));
        for (int i = 0; i < palette.size(); ++i) {
            const std::uint32_t colour = palette.colours()[static_cast<std::size_t>(i)];
            map->Colors[i] =
                GifColorType{static_cast<GifByteType>(colour >> 16), static_cast<GifByteType>(colour >> 8),
                             static_cast<GifByteType>(colour)};
        }
        for (int y = 0; y < h; ++y) {
            // Source row y starts at enlarged row y * scale_: with w = 3 and scale_ = 2, row 1
            // starts at byte 12.
            GifByteType* out = indexes_.data() + static_cast<std::size_t>(y) * scale_ * wideW;
            const GifByteType* in = firstIndexes_.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x)
                for (int copy = 0; copy < scale_; ++copy) *out++ = renumbered[in[x]];
            GifByteType* first = out - wideW;
            for (int copy = 1; copy < scale_; ++copy) std::copy_n(first, wideW, first + copy * wideW);
        }
    } else {
        // More colours than a GIF frame holds: giflib's quantizer chooses 256
        // from the enlarged picture.
        std::vector<GifByteType> red(indexes_.size()), green(indexes_.size()), blue(indexes_.size());
        for (int y = 0; y < wideH; ++y)
            for (int x = 0; x < wideW; ++x) {
                const std::uint32_t c = shownAt(x / scale_, y / scale_);
                const std::size_t i = static_cast<std::size_t>(y) * wideW + x;
                red[i] = static_cast<GifByteType>(c >> 16), green[i] = static_cast<GifByteType>(c >> 8),
                blue[i] = static_cast<GifByteType>(c);
            }
        map = makeMap(256);
        int size = 256;
        if (GifQuantizeBuffer(static_cast<unsigned>(wideW), static_cast<unsigned>(wideH), &size, red.data(),
                              green.data(), blue.data(), indexes_.data(), map->Colors) == GIF_ERROR)
            throw std::bad_alloc();
    }

    // The frame stays on screen, since the next one draws only its own rectangle over it. The
    // delay field has 16 bits: 0 becomes 1 and 70000 becomes 65535.
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, std::clamp(frame.delay, 1, 65535),
                                 NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // Needed even after a successful frame, since a moved-from vector has no specified contents.
    out_.clear();
    // Writing into memory fails only when giflib cannot allocate.
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR &&
              EGifPutImageDesc(gif_, frame.x0 * scale_, frame.y0 * scale_, wideW, wideH, false, map.get()) !=
                  GIF_ERROR;
    for (int y = 0; ok && y < wideH; ++y)
        ok = EGifPutLine(gif_, indexes_.data() + static_cast<std::size_t>(y) * wideW, wideW) != GIF_ERROR;
    if (!ok) throw std::bad_alloc();
    // out_ is a member, so without the move it would be copied.
    return std::move(out_);
}

}  // namespace gaugeview
