/*
 * Writes an animated GIF in which a frame holds only the rectangle that changed. addFrame compares
 * with shown_ and keeps one rectangle pending, so that an equal frame just lengthens its delay.
 * writePending copies the pixels into a slot for a worker to compress, and writeCompressed appends
 * the results in frame order. Header, frames and trailer meet in fileBuffer_, which the workers
 * never touch and flush writes out. The mutex guards the queues and the hand-over of results.
 * finish() has to come last, since the destructor writes no frames.
 */
#include "gif_animation.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "png_file.h"

namespace gaugeview {
namespace {

// giflib's compression takes longer than drawing a frame; a few threads
// keep up with the drawing.
int workerCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    // One core is left to the drawing: 2 cores give 1 worker, 8 give 4. An unknown count comes as
    // 0 and gives 1.
    return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u));
}

constexpr std::size_t flushAt = 64 * 1024;

}  // namespace

GifAnimation::GifAnimation(const std::string& path, int width, int height, int scale)
    : path_(path),
      frameWidth_(width),
      frameHeight_(height),
      scale_(scale),
      width_(width * scale),
      height_(height * scale) {
    // GIF stores a side in 16 bits, and the enlarged size counts: a width of 1000 at scale 66 is
    // refused.
    if (width < 1 || height < 1 || scale < 1 || width_ > 65535 || height_ > 65535)
        throw OutputError(path + ": no GIF can be " + std::to_string(width_) + " x " +
                          std::to_string(height_));
    // Opened here rather than by giflib, which would make the file private to its owner.
    file_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file_ < 0) throw OutputError(path + ": cannot be written: " + std::strerror(errno));
    int error = 0;
    gif_ = EGifOpen(this, &GifAnimation::collect, &error);
    if (gif_ == nullptr) {
        close(file_);
        throw OutputError(path + ": cannot be written: " + GifErrorString(error));
    }
    // Before the screen descriptor, as the version is written along with it; the loop extension
    // needs GIF89a.
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, width_, height_, 8, 0, nullptr) == GIF_ERROR) fail("screen", gif_->Error);
    // Loop for ever.
    static const unsigned char netscape[] = "NETSCAPE2.0";
    // Sub-block 1, then the number of loops in two bytes, low byte first; 0 is without end.
    static const unsigned char loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, loop) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        fail("loop extension", gif_->Error);
    shown_.assign(static_cast<std::size_t>(width) * height, 0xFFFFFFFFu);  // matches no colour
    try {
        for (int n = workerCount(); n > 0; --n) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for; with none, frames are compressed here.
    }
    // Its presence is what sends writePending down the way without threads.
    if (workers_.empty()) ownEncoder_.emplace(scale_);
}

// The workers go first, as they use the mutex and the queues. After a finish() that went well
// there is nothing left to close.
GifAnimation::~GifAnimation() {
    stopWorkers();
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    if (file_ >= 0) close(file_);
}

// giflib's output callback: it only gathers the bytes, so write errors show in flush and not here.
int GifAnimation::collect(GifFileType* gif, const std::uint8_t* bytes, int length) {
    auto& buffer = static_cast<GifAnimation*>(gif->UserData)->fileBuffer_;
    buffer.insert(buffer.end(), bytes, bytes + length);
    return length;
}

void GifAnimation::flush() {
    const std::uint8_t* bytes = fileBuffer_.data();
    std::size_t left = fileBuffer_.size();
    while (left > 0 && file_ >= 0) {
        const ssize_t written = write(file_, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write that takes nothing sets no errno, so it is reported as a full disk.
            const int error = written < 0 ? errno : ENOSPC;
            close(file_);
            // Both handles are marked as gone before the throw, so that the destructor closes
            // neither again; a later flush then merely empties the buffer.
            file_ = -1;
            EGifCloseFile(gif_, nullptr);
            gif_ = nullptr;
            throw OutputError(path_ + ": cannot be written: " + std::strerror(error));
        }
        bytes += written, left -= static_cast<std::size_t>(written);
    }
    fileBuffer_.clear();
}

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
        // A quick test for equal rows. shown_ holds colours with the top byte cleared, so a row
        // that differs only there gets past it and is compared pixel by pixel.
        if (std::memcmp(now, was, sizeof(std::uint32_t) * frameWidth_) == 0) continue;
        int left = 0, right = frameWidth_ - 1;
        while (left < frameWidth_ && (now[left] & 0xFFFFFF) == was[left]) ++left;
        if (left == frameWidth_) continue;  // only the unused byte differs
        while ((now[right] & 0xFFFFFF) == was[right]) --right;
        // Rows come in ascending order, so the last changed one is y1. Changes at (3,2) and (7,5)
        // give x 3 to 7 and y 2 to 5.
        y0 = std::min(y0, y), y1 = y;
        x0 = std::min(x0, left), x1 = std::max(x1, right);
    }
    if (x1 < 0 && pending_.present) {
        pending_.delay += delay;
        return;
    }
    if (x1 < 0) x0 = y0 = 0, x1 = y1 = 0;  // a first frame equal to nothing: one pixel
    // Has to come before shown_ is updated below: the pending frame keeps only its bounds, and its
    // pixels are still read from shown_.
    writePending();
    pending_.present = true;
    // From here on the far edges are exclusive: columns 3 to 7 become x0 = 3 and x1 = 8, a width
    // of 5.
    pending_.x0 = x0, pending_.y0 = y0, pending_.x1 = x1 + 1, pending_.y1 = y1 + 1;
    pending_.delay = delay;
    // What lies outside the rectangle is the same already.
    for (int y = y0; y <= y1; ++y) {
        const std::uint32_t* row = frame.row(y);
        std::uint32_t* out = shown_.data() + static_cast<std::size_t>(y) * frameWidth_;
        for (int x = x0; x <= x1; ++x) out[x] = row[x] & 0xFFFFFF;
    }
}

void GifAnimation::writePending() {
    if (!pending_.present) return;
    pending_.present = false;
    // After a failed write or finish() there is no file to add to, and the frame is dropped.
    if (gif_ == nullptr) return;
    // The changed rectangle as it is now, since the next frame changes what is shown.
    auto slot = std::make_shared<Slot>();
    GifFrame& frame = slot->frame;
    frame = {pending_.x0,    pending_.y0, pending_.x1 - pending_.x0, pending_.y1 - pending_.y0,
             pending_.delay, {}};
    frame.pixels.reserve(static_cast<std::size_t>(frame.w) * frame.h);
    for (int y = 0; y < frame.h; ++y) {
        const std::uint32_t* row =
            shown_.data() + static_cast<std::size_t>(frame.y0 + y) * frameWidth_ + frame.x0;
        frame.pixels.insert(frame.pixels.end(), row, row + frame.w);
    }
    if (ownEncoder_) {
        try {
            const auto bytes = ownEncoder_->encode(frame);
            fileBuffer_.insert(fileBuffer_.end(), bytes.begin(), bytes.end());
        } catch (const std::bad_alloc&) {
            fail("frame", E_GIF_ERR_NOT_ENOUGH_MEM);
        }
        ++framesWritten_;
        if (fileBuffer_.size() >= flushAt) flush();
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        // The same slot goes into both queues: workers take from toCompress_ and may end in any
        // order, while inOrder_ keeps the order of the file.
        toCompress_.push_back(slot);
        inOrder_.push_back(std::move(slot));
    }
    workWaits_.notify_one();
    // A few frames ahead per worker, so that memory stays bounded.
    writeCompressed(2 * workers_.size());
}

void GifAnimation::writeCompressed(std::size_t waiting) {
    for (;;) {
        std::shared_ptr<Slot> first;
        {
            std::unique_lock lock(mutex_);
            if (inOrder_.empty()) return;
            // Blocks only while more than `waiting` slots are queued. With 4 workers the limit is
            // 8, so a ninth slot waits for the front one; with fewer, finished slots are taken up
            // to the first unfinished one. A limit of 0 drains the queue.
            if (inOrder_.size() > waiting)
                frameDone_.wait(lock, [&] { return inOrder_.front()->done; });
            else if (!inOrder_.front()->done)
                return;
            first = std::move(inOrder_.front());
            inOrder_.pop_front();
        }
        // A worker's exception surfaces here, on the caller's thread: lack of memory becomes an
        // OutputError, anything else passes on as it is.
        if (first->error) {
            try {
                std::rethrow_exception(first->error);
            } catch (const std::bad_alloc&) {
                fail("frame", E_GIF_ERR_NOT_ENOUGH_MEM);
            }
        }
        fileBuffer_.insert(fileBuffer_.end(), first->bytes.begin(), first->bytes.end());
        ++framesWritten_;
        if (fileBuffer_.size() >= flushAt) flush();
    }
}

void GifAnimation::work() {
    std::optional<GifFrameEncoder> encoder;
    for (;;) {
        std::shared_ptr<Slot> slot;
        {
            std::unique_lock lock(mutex_);
            workWaits_.wait(lock, [&] { return stopping_ || !toCompress_.empty(); });
            // Stopping comes before queued work, so whoever wants the frames has to drain the
            // queue first, as finish() does.
            if (stopping_) return;
            slot = std::move(toCompress_.front());
            toCompress_.pop_front();
        }
        std::vector<std::uint8_t> bytes;
        std::exception_ptr error;
        try {
            // Made inside the try, since an exception that left the thread would end the program;
            // the next slot tries again.
            if (!encoder) encoder.emplace(scale_);
            bytes = encoder->encode(slot->frame);
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            slot->bytes = std::move(bytes);
            slot->error = error;
            // The pixels are let go at once, as the slot may still wait long for its turn in the
            // file.
            slot->frame.pixels = {};
            slot->done = true;
        }
        frameDone_.notify_all();
    }
}

// May be called twice, by finish() and then the destructor: the second time there are no workers
// to join.
void GifAnimation::stopWorkers() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        toCompress_.clear();
    }
    workWaits_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
}

void GifAnimation::finish() {
    writePending();
    // Every slot has to be written before the workers stop, or the wait for an unfinished one
    // would never end.
    writeCompressed(0);
    stopWorkers();
    if (gif_ == nullptr) return;
    int error = 0;
    const int result = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (result == GIF_ERROR) throw OutputError(path_ + ": cannot be written: " + GifErrorString(error));
    // Only now, since closing giflib has just put the trailer into the buffer.
    flush();
    // Some file systems report a failed write only at the close, so its result counts too.
    const int closed = close(file_);
    file_ = -1;
    if (closed != 0) throw OutputError(path_ + ": cannot be written: " + std::strerror(errno));
}

}  // namespace gaugeview
