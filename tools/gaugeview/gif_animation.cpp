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

GifAnimation::GifAnimation(const std::string& path, int width, int height)
    : path_(path), width_(width), height_(height) {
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
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR) fail("screen", gif_->Error);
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
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

void GifAnimation::fail(const std::string& what, int error) {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    throw OutputError(path_ + ": cannot be written (" + what + "): " + GifErrorString(error));
}

void GifAnimation::addFrame(const host::Canvas& frame, int delay) {
    if (frame.width() != width_ || frame.height() != height_)
        throw std::invalid_argument("an animation frame of another size");
    // The rectangle that differs from what the animation shows so far.
    int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* row = frame.row(y);
        const std::uint32_t* was = shown_.data() + static_cast<std::size_t>(y) * width_;
        for (int x = 0; x < width_; ++x)
            if ((row[x] & 0xFFFFFF) != was[x]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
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
    pending_.pixels.resize(shown_.size());
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            pending_.pixels[static_cast<std::size_t>(y) * width_ + x] = frame.row(y)[x] & 0xFFFFFF;
    shown_ = pending_.pixels;
}

void GifAnimation::writePending() {
    if (!pending_.present || gif_ == nullptr) return;
    const int w = pending_.x1 - pending_.x0, h = pending_.y1 - pending_.y0;
    std::vector<GifByteType> indexes(static_cast<std::size_t>(w) * h);
    std::map<std::uint32_t, int> palette;
    for (int y = 0; y < h && palette.size() <= 256; ++y)
        for (int x = 0; x < w && palette.size() <= 256; ++x)
            palette.emplace(
                pending_.pixels[static_cast<std::size_t>(pending_.y0 + y) * width_ + pending_.x0 + x], 0);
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
                    palette[pending_.pixels[static_cast<std::size_t>(pending_.y0 + y) * width_ + pending_.x0 +
                                            x]]);
    } else {
        // More colours than a GIF frame holds: giflib's quantizer chooses 256.
        std::vector<GifByteType> red(indexes.size()), green(indexes.size()), blue(indexes.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t c =
                    pending_.pixels[static_cast<std::size_t>(pending_.y0 + y) * width_ + pending_.x0 + x];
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
