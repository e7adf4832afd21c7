// An animated GIF written frame by frame through giflib. Each frame stores
// only the rectangle that changed since the one before, and a frame equal
// to the one before lengthens that one's delay instead.
#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "canvas.h"

typedef struct GifFileType GifFileType;

namespace gaugeview {

class GifAnimation {
public:
    // Opens the file for frames of width x height, each pixel shown as a
    // scale x scale block; throws OutputError naming the path when it
    // cannot be written.
    GifAnimation(const std::string& path, int width, int height, int scale = 1);
    ~GifAnimation();
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    // A frame of the size given at the start, shown for `delay` hundredths of a second.
    void addFrame(const host::Canvas& frame, int delay);
    // Writes the last frame and closes the file; throws OutputError on failure.
    void finish();

    // Once finished.
    int framesWritten() const { return framesWritten_; }

private:
    struct Pending {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the changed rectangle, before enlarging
        int delay = 0;
        bool present = false;
    };
    struct FrameJob {
        int x0, y0, w, h, delay;
        std::vector<std::uint32_t> pixels;  // the rectangle's, row by row
    };
    // Hands the pending frame to the writer, once it has written the one before.
    void writePending();
    void awaitWriting();
    void writeFrame(const FrameJob& job);
    [[noreturn]] void fail(const std::string& what, int error);

    std::string path_;
    int frameWidth_;
    int frameHeight_;
    int scale_;
    int width_;  // of the animation
    int height_;
    GifFileType* gif_ = nullptr;
    // What the animation shows after the pending frame, before enlarging, as 0xRRGGBB.
    std::vector<std::uint32_t> shown_;
    // The writer's: a frame's indexes before and after enlarging, kept from
    // frame to frame rather than mapped afresh for each.
    std::vector<std::uint8_t> firstIndexes_;
    std::vector<std::uint8_t> indexes_;
    Pending pending_;
    std::future<void> writing_;  // the frame being written
    int framesWritten_ = 0;
};

}  // namespace gaugeview
