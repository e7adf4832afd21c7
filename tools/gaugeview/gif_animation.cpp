#include "gif_animation.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "colour_table.h"
#include "png_file.h"

namespace gaugeview {
namespace {

int paletteSizeFor(int colours) {
    int size = 2;
    while (size < colours) size *= 2;
    return size;
}

}  // namespace

GifAnimation::GifAnimation(const std::string& path, int width, int height, int scale)
    : path_(path),
      frameWidth_(width),
      frameHeight_(height),
      scale_(scale),
      width_(width * scale),
      height_(height * scale) {
    if (width < 1 || height < 1 || scale < 1 || width_ > 65535 || height_ > 65535)
        throw OutputError(path + ": no GIF can be " + std::to_string(width_) + " x " +
                          std::to_string(height_));
    // Opened here rather than by giflib, which would make the file private to its owner.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) throw OutputError(path + ": cannot be written: " + std::strerror(errno));
    int error = 0;
    gif_ = EGifOpenFileHandle(file, &error);
    if (gif_ == nullptr) {
        close(file);
        throw OutputError(path + ": cannot be written: " + GifErrorString(error));
    }
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, width_, height_, 8, 0, nullptr) == GIF_ERROR) fail("screen", gif_->Error);
    // Loop for ever.
    static const unsigned char netscape[] = "NETSCAPE2.0";
    static const unsigned char loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, loop) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        fail("loop extension", gif_->Error);
    shown_.assign(static_cast<std::size_t>(width) * height, 0xFFFFFFFFu);  // matches no colour
}

GifAnimation::~GifAnimation() {
    if (writing_.valid()) writing_.wait();  // a failure has closed the file already
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

// Callers read the error code from gif_->Error, which closing frees, so it arrives here by value.
// With gif_ null, writePending drops later frames and the destructor does not close the handle
// twice.
void GifAnimation::fail(const std::string& what, int error) {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    throw OutputError(path_ + ": cannot be written (" + what + "): " + GifErrorString(error));
}

void GifAnimation::addFrame(const host::Canvas& frame, int delay) {
    if (frame.width() != frameWidth_ || frame.height() != frameHeight_)
        throw std::invalid_argument("an animation frame of another size");
    // The rectangle that differs from what the animation shows so far, in
    // the frame's colours without the pixel format's unused byte; compared
    // before enlarging, since a changed pixel is a changed block.
    int x0 = frameWidth_, y0 = frameHeight_, x1 = -1, y1 = -1;
    for (int y = 0; y < frameHeight_; ++y) {
        const std::uint32_t* now = frame.row(y);
        const std::uint32_t* was = shown_.data() + static_cast<std::size_t>(y) * frameWidth_;
        // A quick test for rows that are the same bit for bit. A row that fails it can still be
        // equal once the unused byte is masked off, which the scan below finds out.
        if (std::memcmp(now, was, sizeof(std::uint32_t) * frameWidth_) == 0) continue;
        int left = 0, right = frameWidth_ - 1;
        while (left < frameWidth_ && (now[left] & 0xFFFFFF) == was[left]) ++left;
        if (left == frameWidth_) continue;  // only the unused byte differs
        while ((now[right] & 0xFFFFFF) == was[right]) --right;
        // Rows come in ascending order, so y1 is simply the latest one. Changes at (2, 3) and (5,
        // 4) give x0 = 2, y0 = 3, x1 = 5, y1 = 4.
        y0 = std::min(y0, y), y1 = y;
        x0 = std::min(x0, left), x1 = std::max(x1, right);
    }
    // Nothing changed, so the waiting frame is shown longer: one with delay 5 followed by two
    // equal ones of 5 is stored once with 15.
    if (x1 < 0 && pending_.present) {
        pending_.delay += delay;
        return;
    }
    if (x1 < 0) x0 = y0 = 0, x1 = y1 = 0;  // a first frame equal to nothing: one pixel
    // Has to come before shown_ is updated below, because the previous frame's pixels are still
    // read from there.
    writePending();
    pending_.present = true;
    // The scan's bounds are inclusive, those in Pending end one past the last pixel: columns 2 to
    // 5 become x0 = 2, x1 = 6, a width of 4.
    pending_.x0 = x0, pending_.y0 = y0, pending_.x1 = x1 + 1, pending_.y1 = y1 + 1;
    pending_.delay = delay;
    // What lies outside the rectangle is the same already.
    for (int y = y0; y <= y1; ++y) {
        const std::uint32_t* row = frame.row(y);
        std::uint32_t* out = shown_.data() + static_cast<std::size_t>(y) * frameWidth_;
        for (int x = x0; x <= x1; ++x) out[x] = row[x] & 0xFFFFFF;
    }
}

void GifAnimation::awaitWriting() {
    if (writing_.valid()) writing_.get();  // rethrows the writer's OutputError
}

void GifAnimation::writePending() {
    if (!pending_.present) return;
    awaitWriting();
    pending_.present = false;
    if (gif_ == nullptr) return;
    // The changed rectangle as it is now, since the next frame changes what is shown.
    FrameJob job{pending_.x0,    pending_.y0, pending_.x1 - pending_.x0, pending_.y1 - pending_.y0,
                 pending_.delay, {}};
    job.pixels.reserve(static_cast<std::size_t>(job.w) * job.h);
    for (int y = 0; y < job.h; ++y) {
        const std::uint32_t* row =
            shown_.data() + static_cast<std::size_t>(job.y0 + y) * frameWidth_ + job.x0;
        job.pixels.insert(job.pixels.end(), row, row + job.w);
    }
    // giflib's compression takes as long as drawing a frame: it runs on a
    // thread of its own while the next frame is drawn, one frame at a time.
    auto shared = std::make_shared<const FrameJob>(std::move(job));
    try {
        writing_ = std::async(std::launch::async, [this, shared] { writeFrame(*shared); });
    } catch (const std::system_error&) {
        writeFrame(*shared);  // no thread to be had: write it here
    }
}

void GifAnimation::writeFrame(const FrameJob& job) {
    // The changed rectangle of the frame, before and after enlarging.
    const int w = job.w, h = job.h;
    const int wideW = w * scale_, wideH = h * scale_;
    const auto shownAt = [&](int x, int y) { return job.pixels[static_cast<std::size_t>(y) * w + x]; };
    std::vector<GifByteType>& indexes = indexes_;
    indexes.resize(static_cast<std::size_t>(wideW) * wideH);
    // Each pixel's index in the order colours come, one lookup a run.
    ColourTable palette;
    std::vector<GifByteType>& firstIndexes = firstIndexes_;
    firstIndexes.resize(static_cast<std::size_t>(w) * h);
    bool fits = true;
    for (int y = 0; y < h && fits; ++y) {
        std::uint32_t last = ~shownAt(0, y);
        int index = 0;
        for (int x = 0; x < w && fits; ++x) {
            if (shownAt(x, y) != last) last = shownAt(x, y), index = palette.insert(last), fits = index >= 0;
            firstIndexes[static_cast<std::size_t>(y) * w + x] = static_cast<GifByteType>(index);
        }
    }
    ColorMapObject* map = nullptr;
    if (fits) {
        // Ascending colours, so that an animation's bytes do not hang on the order pixels come in.
        const auto renumbered = palette.sortColours();
        map = GifMakeMapObject(paletteSizeFor(palette.size()), nullptr);
        if (map == nullptr) fail("palette", E_GIF_ERR_NOT_ENOUGH_MEM);
        for (int i = 0; i < palette.size(); ++i) {
            const std::uint32_t colour = palette.colours()[static_cast<std::size_t>(i)];
            map->Colors[i] =
                GifColorType{static_cast<GifByteType>(colour >> 16), static_cast<GifByteType>(colour >> 8),
                             static_cast<GifByteType>(colour)};
        }
        for (int y = 0; y < h; ++y) {
            GifByteType* out = indexes.data() + static_cast<std::size_t>(y) * scale_ * wideW;
            const GifByteType* in = firstIndexes.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x)
                for (int copy = 0; copy < scale_; ++copy) *out++ = renumbered[in[x]];
            GifByteType* first = out - wideW;
            for (int copy = 1; copy < scale_; ++copy) std::copy_n(first, wideW, first + copy * wideW);
        }
    } else {
        // More colours than a GIF frame holds: giflib's quantizer chooses 256
        // from the enlarged picture.
        std::vector<GifByteType> red(indexes.size()), green(indexes.size()), blue(indexes.size());
        for (int y = 0; y < wideH; ++y)
            for (int x = 0; x < wideW; ++x) {
                const std::uint32_t c = shownAt(x / scale_, y / scale_);
                const std::size_t i = static_cast<std::size_t>(y) * wideW + x;
                red[i] = static_cast<GifByteType>(c >> 16), green[i] = static_cast<GifByteType>(c >> 8),
                blue[i] = static_cast<GifByteType>(c);
            }
        map = GifMakeMapObject(256, nullptr);
        int size = 256;
        if (map == nullptr ||
            GifQuantizeBuffer(static_cast<unsigned>(wideW), static_cast<unsigned>(wideH), &size, red.data(),
                              green.data(), blue.data(), indexes.data(), map->Colors) == GIF_ERROR) {
            GifFreeMapObject(map);
            fail("colour reduction", D_GIF_ERR_NOT_ENOUGH_MEM);
        }
    }

    GraphicsControlBlock control{DISPOSE_DO_NOT, false, std::clamp(job.delay, 1, 65535),
                                 NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR &&
              EGifPutImageDesc(gif_, job.x0 * scale_, job.y0 * scale_, wideW, wideH, false, map) != GIF_ERROR;
    for (int y = 0; ok && y < wideH; ++y)
        ok = EGifPutLine(gif_, indexes.data() + static_cast<std::size_t>(y) * wideW, wideW) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!ok) fail("frame", gif_->Error);
    ++framesWritten_;
}

void GifAnimation::finish() {
    writePending();
    awaitWriting();
    if (gif_ == nullptr) return;
    int error = 0;
    const int result = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (result == GIF_ERROR) throw OutputError(path_ + ": cannot be written: " + GifErrorString(error));
}

}  // namespace gaugeview
