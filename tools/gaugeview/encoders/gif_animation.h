// An animated GIF written frame by frame through giflib. Each frame stores
// only the rectangle that changed since the one before, and a frame equal
// to the one before lengthens that one's delay instead. Frames are
// compressed on worker threads while the next ones are drawn, and written
// in their order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gif_frame_encoder.h"
#include "host/drawing/canvas.h"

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
    // A frame handed to the workers, and its bytes once compressed.
    struct Slot {
        GifFrame frame;
        std::vector<std::uint8_t> bytes;
        std::exception_ptr error;
        bool done = false;
    };

    // Hands the pending frame to the workers.
    void writePending();
    // Writes the compressed frames that lead the order, waiting for the
    // first while more than `waiting` are handed over.
    void writeCompressed(std::size_t waiting);
    void work();
    void stopWorkers();
    // Writes what giflib and the frames put into fileBuffer_.
    void flush();
    static int collect(GifFileType* gif, const std::uint8_t* bytes, int length);
    [[noreturn]] void fail(const std::string& what, int error);

    std::string path_;
    int frameWidth_;
    int frameHeight_;
    int scale_;
    int width_;  // of the animation
    int height_;
    int file_ = -1;
    GifFileType* gif_ = nullptr;  // writes into fileBuffer_
    std::vector<std::uint8_t> fileBuffer_;
    // What the animation shows after the pending frame, before enlarging, as 0xRRGGBB.
    std::vector<std::uint32_t> shown_;
    Pending pending_;
    int framesWritten_ = 0;

    std::mutex mutex_;
    std::condition_variable workWaits_;
    std::condition_variable frameDone_;
    std::deque<std::shared_ptr<Slot>> toCompress_;  // oldest first
    std::deque<std::shared_ptr<Slot>> inOrder_;     // handed over and not yet written, oldest first
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    std::optional<GifFrameEncoder> ownEncoder_;  // when no worker thread could be started
};

}  // namespace gaugeview
