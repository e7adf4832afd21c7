#include "one_shot_view.h"

#include <algorithm>
#include <exception>

#include "view_process.h"

namespace gaugeview {

OneShotView::OneShotView(int timeLimitSeconds) : child_(timeLimitSeconds, serveView) {}

void OneShotView::post(const std::string& name) {
    if (!child_.post(name, steps_.bytes())) throw ViewOver{};
    steps_.clear();
}

ViewAnswer OneShotView::answer() {
    const auto bytes = child_.answer();
    if (!bytes) throw ViewOver{};
    ViewAnswer taken;
    try {
        taken = answerFrom(*bytes);
    } catch (const std::exception& error) {
        child_.refuse(std::string("a damaged answer (") + error.what() + ")");
        throw ViewOver{};
    }
    // A step that failed has said why; the child ends by itself.
    if (!taken.done) throw ViewOver{};
    if (framesPosted_) {
        framesPosted_ = false;
        const auto took = IsolatedChild::Clock::now() - posted_;
        // As many as take a command's time at this command's pace, growing
        // at most eightfold: a module that slows down suddenly still
        // answers far within its deadline.
        const double paced = framesInCommand_ * (std::chrono::duration<double>(commandTime).count() /
                                                 std::max(1e-6, std::chrono::duration<double>(took).count()));
        framesPerCommand_ = static_cast<int>(
            std::clamp(paced, 1.0, std::min<double>(mostFramesPerCommand, framesInCommand_ * 8.0)));
    }
    return taken;
}

ViewAnswer OneShotView::send(const std::string& name) {
    if (framesPosted_) answer();
    post(name);
    return answer();
}

void OneShotView::frameWritten() {
    if (++framesWritten_ >= framesPerCommand_) sendFrames();
}

void OneShotView::sendFrames() {
    if (framesWritten_ == 0) return;
    if (framesPosted_) answer();
    post("frame");
    framesPosted_ = true;
    posted_ = IsolatedChild::Clock::now();
    framesInCommand_ = framesWritten_;
    framesWritten_ = 0;
}

}  // namespace gaugeview
