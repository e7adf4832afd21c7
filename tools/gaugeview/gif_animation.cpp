#include "gif_animation.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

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
    shown_.assign(static_cast<std::size_t>(width_) * height_, 0xFFFFFFFFu);  // matches no colour
}

GifAnimation::~GifAnimation() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

void GifAnimation::fail(const std::string& what, int error) {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    throw OutputError(path_ + ": cannot be written (" + what + "): " + GifErrorString(error));
}

void GifAnimation::addFrame(const host::Canvas& frame, int delay) {
    if (frame.width() != frameWidth_ || frame.height() != frameHeight_)
        throw std::invalid_argument("an animation frame of another size");
    // The frame's colours, enlarged, without the pixel format's unused byte.
    incoming_.resize(shown_.size());
    for (int y = 0; y < frameHeight_; ++y) {
        const std::uint32_t* row = frame.row(y);
        std::uint32_t* first = incoming_.data() + static_cast<std::size_t>(y) * scale_ * width_;
        for (int x = 0; x < frameWidth_; ++x) std::fill_n(first + x * scale_, scale_, row[x] & 0xFFFFFF);
        for (int copy = 1; copy < scale_; ++copy) std::copy_n(first, width_, first + copy * width_);
    }
    // The rectangle that differs from what the animation shows so far.
    int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* now = incoming_.data() + static_cast<std::size_t>(y) * width_;
        const std::uint32_t* was = shown_.data() + static_cast<std::size_t>(y) * width_;
        if (std::memcmp(now, was, sizeof(std::uint32_t) * width_) == 0) continue;
        y0 = std::min(y0, y), y1 = y;
        int left = 0, right = width_ - 1;
        while (now[left] == was[left]) ++left;
        while (now[right] == was[right]) --right;
        x0 = std::min(x0, left), x1 = std::max(x1, right);
    }
    if (x1 < 0 && pending_.present) {
        pending_.delay += delay;
        return;
    }
    if (x1 < 0) x0 = y0 = 0, x1 = y1 = 0;  // a first frame equal to nothing: one pixel
    writePending();
    pending_.present = true;
    pending_.x0 = x0, pending_.y0 = y0, pending_.x1 = x1 + 1, pending_.y1 = y1 + 1;
    pending_.delay = delay;
    shown_.swap(incoming_);
}

void GifAnimation::writePending() {
    if (!pending_.present || gif_ == nullptr) return;
    const int w = pending_.x1 - pending_.x0, h = pending_.y1 - pending_.y0;
    std::vector<GifByteType> indexes(static_cast<std::size_t>(w) * h);
    std::map<std::uint32_t, int> palette;
    for (int y = 0; y < h && palette.size() <= 256; ++y)
        for (int x = 0; x < w && palette.size() <= 256; ++x)
            palette.emplace(shown_[static_cast<std::size_t>(pending_.y0 + y) * width_ + pending_.x0 + x], 0);
    ColorMapObject* map = nullptr;
    if (palette.size() <= 256) {
        map = GifMakeMapObject(paletteSizeFor(static_cast<int>(palette.size())), nullptr);
        int next = 0;
        for (auto& [colour, index] : palette) {
            index = next;
            map->Colors[next++] =
                GifColorType{static_cast<GifByteType>(colour >> 16), static_cast<GifByteType>(colour >> 8),
                             static_cast<GifByteType>(colour)};
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                indexes[static_cast<std::size_t>(y) * w + x] = static_cast<GifByteType>(
                    palette[shown_[static_cast<std::size_t>(pending_.y0 + y) * width_ + pending_.x0 + x]]);
    } else {
        // More colours than a GIF frame holds: giflib's quantizer chooses 256.
        std::vector<GifByteType> red(indexes.size()), green(indexes.size()), blue(indexes.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t c =
                    shown_[static_cast<std::size_t>(pending_.y0 + y) * width_ + pending_.x0 + x];
                const std::size_t i = static_cast<std::size_t>(y) * w + x;
                red[i] = static_cast<GifByteType>(c >> 16), green[i] = static_cast<GifByteType>(c >> 8),
                blue[i] = static_cast<GifByteType>(c);
            }
        map = GifMakeMapObject(256, nullptr);
        int size = 256;
        if (map == nullptr ||
            GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &size, red.data(),
                              green.data(), blue.data(), indexes.data(), map->Colors) == GIF_ERROR) {
            GifFreeMapObject(map);
            fail("colour reduction", D_GIF_ERR_NOT_ENOUGH_MEM);
        }
    }
    if (map == nullptr) fail("palette", E_GIF_ERR_NOT_ENOUGH_MEM);

    GraphicsControlBlock control{DISPOSE_DO_NOT, false, std::clamp(pending_.delay, 1, 65535),
                                 NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR &&
              EGifPutImageDesc(gif_, pending_.x0, pending_.y0, w, h, false, map) != GIF_ERROR;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif_, indexes.data() + static_cast<std::size_t>(y) * w, w) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!ok) fail("frame", gif_->Error);
    ++framesWritten_;
    pending_.present = false;
}

void GifAnimation::finish() {
    writePending();
    if (gif_ == nullptr) return;
    int error = 0;
    const int result = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (result == GIF_ERROR) throw OutputError(path_ + ": cannot be written: " + GifErrorString(error));
}

}  // namespace gaugeview
