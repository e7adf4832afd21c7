// The parent's side of a one-shot view: the module's child process driven
// by commands of steps (view_steps.h), each answered within the time limit
// and a second by our own clock. Frames go in commands of as many as take
// a short while, so that a quick module's frames cost no round trip each
// and a slow one's command stays far within its deadline; the next
// command's frames are written while the child takes the last, and sent
// once it has answered.
#pragma once

#include <chrono>
#include <string>

#include "isolated_run.h"
#include "view_steps.h"

namespace gaugeview {

// Thrown once the child's work is over: OneShotView::finish says why.
struct ViewOver {};

class OneShotView {
public:
    // About how long a command of frames may take, and the most it holds.
    static constexpr std::chrono::milliseconds commandTime{25};
    static constexpr int mostFramesPerCommand = 1000;

    explicit OneShotView(int timeLimitSeconds);

    // The steps of the next command.
    StepWriter& steps() { return steps_; }
    // Sends them as one command, named in messages, and returns its answer.
    ViewAnswer send(const std::string& name);
    // After the steps of a frame: sends the frames written once they make a
    // command's worth.
    void frameWritten();
    // Sends the frames written so far, if any.
    void sendFrames();
    // Closes the channel; what became of the child.
    ChildEnd finish() { return child_.finish(); }

private:
    void post(const std::string& name);
    ViewAnswer answer();

    IsolatedChild child_;
    StepWriter steps_;
    bool framesPosted_ = false;  // a command of frames awaits its answer
    IsolatedChild::Clock::time_point posted_{};
    int framesWritten_ = 0;
    int framesInCommand_ = 0;
    int framesPerCommand_ = 1;
};

}  // namespace gaugeview
