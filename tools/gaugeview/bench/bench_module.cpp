/*
 * Runs one gauge module on a panel of its own and keeps what is shown of it: picture, error,
 * warnings, tokens read and the clicks that hit. start must come first, as it makes the panel and
 * the renderer. Frames, clicks and the change of view then go through guarded, which turns an
 * exception into the error text and has collect gather the panel's calls and warnings. start also
 * drops the playback, so beginScenario must follow it before playFrames does anything.
 */
#include "bench_module.h"

#include <algorithm>

#include "bench_controls.h"
#include "scenario_player.h"

namespace gaugeview {
namespace {

// Distinct warnings kept per module; a gauge that writes past a buffer at
// every update repeats one text, and counts it.
constexpr std::size_t warningLimit = 100;

}  // namespace

BenchModule::BenchModule(std::string path, bool outside, host::CallTrace* trace)
    : path_(std::move(path)), outside_(outside), trace_(trace) {}

std::string BenchModule::name() const { return moduleNameOf(path_); }

std::string BenchModule::gaugeName() const { return panel_ ? panel_->gaugeName() : std::string(); }

const host::Canvas* BenchModule::picture() const {
    return renderer_ && renderer_->hasDrawn() ? &renderer_->canvas() : nullptr;
}

template <typename Work>
void BenchModule::guarded(Work work) {
    if (!running()) return;
    try {
        work(*panel_);
    } catch (const std::exception& error) {
        error_ = error.what();
    }
    // Runs after an exception too, so the warnings and calls that came before it are kept.
    collect();
}

void BenchModule::collect() {
    if (!panel_) return;
    // The tokens must be taken before clearCalls empties the list. The set only grows until the
    // next start, so a token read once keeps its control.
    const auto registered = tokensRegistered(panel_->calls());
    tokensRead_.insert(registered.begin(), registered.end());
    panel_->clearCalls();
    for (const std::string& text : panel_->warnings()) {
        auto known = std::find_if(warnings_.begin(), warnings_.end(),
                                  [&](const BenchWarning& warning) { return warning.text == text; });
        if (known == warnings_.end()) {
            // A full list drops new texts but still counts the ones it knows.
            if (warnings_.size() == warningLimit) continue;
            known = warnings_.insert(warnings_.end(), BenchWarning{text});
        }
        ++known->count;
        known->serial = serial_;
    }
    panel_->clearWarnings();
}

void BenchModule::start(const std::vector<BenchValue>& values) {
    // The old panel goes first: the module is closed and opened again, and
    // a new panel may take the old one's address, which the renderer keys
    // its picture cache by.
    panel_.reset();
    playback_.reset();
    renderer_ = std::make_unique<host::Renderer>(host::RenderOptions{.outside = outside_});
    error_.clear();
    warnings_.clear();
    tokensRead_.clear();
    clicks_.clear();
    try {
        panel_ = std::make_unique<host::Panel>(path_, trace_);
        panel_->attachDrawer(renderer_.get());
        panel_->start();
        // This assignment replaces the set, so it has to come before collect adds the registered
        // tokens to it.
        tokensRead_ = tokensInTree(*panel_);
        for (const BenchValue& value : values) applyBenchValue(value, panel_->variables());
    } catch (const std::exception& error) {
        // If the constructor threw there is no panel and collect returns at once; if a later step
        // threw, the panel is still there and its warnings are gathered.
        error_ = error.what();
        // A load that failed is no call that runs on.
        if (trace_ != nullptr) trace_->reset();
    }
    collect();
}

void BenchModule::apply(const BenchValue& value) {
    if (panel_) applyBenchValue(value, panel_->variables());
}

// Uses the panel unchecked, so call it inside guarded. Without the drawer a frame runs undrawn and
// the serial stays, so the serial counts drawings, not frames.
void BenchModule::frame(bool draw) {
    panel_->attachDrawer(draw ? renderer_.get() : nullptr);
    panel_->runFrame();
    panel_->attachDrawer(renderer_.get());
    if (draw) ++serial_;
}

void BenchModule::runFrames(int count) {
    guarded([&](host::Panel&) {
        // Only the last frame is drawn: a count of 3 runs two undrawn frames and one drawn, and
        // raises the serial by one.
        for (int i = 0; i < count; ++i) frame(i + 1 == count);
    });
}

bool BenchModule::click(int x, int y) {
    bool hit = false;
    guarded([&](host::Panel& panel) { hit = panel.click(x, y); });
    // Only clicks that hit are noted; one that throws leaves `hit` false.
    if (hit) clicks_.emplace_back(x, y);
    return hit;
}

void BenchModule::setOutside(bool outside) {
    if (outside == outside_) return;
    outside_ = outside;
    // A failed module keeps its last picture as it was.
    if (!running()) return;
    // This destroys the renderer that the panel still points to, so the new one must be attached
    // before anything draws.
    renderer_ = std::make_unique<host::Renderer>(host::RenderOptions{.outside = outside_});
    guarded([&](host::Panel& panel) {
        panel.attachDrawer(renderer_.get());
        // The tree as the last drawing left it, in the new view.
        renderer_->drawTree(panel);
        ++serial_;
    });
}

void BenchModule::beginScenario(const Scenario& scenario) {
    playback_.reset();
    if (!panel_) return;
    const std::string module = name();
    const std::string gauge = panel_->gaugeName();
    Playback playback{Timeline(scenario, module, gauge), {}, 0};
    // Keeps the scenario's order, which playFrames relies on: it stops at the first click that is
    // still to come.
    for (const ScenarioClick& click : scenario.clicks)
        if (filterMatches(click.gauge, module, gauge)) playback.clicks.push_back(click);
    playback_.emplace(std::move(playback));
}

void BenchModule::playFrames(const Scenario& scenario, int first, int last, bool draw) {
    if (!playback_) return;
    guarded([&](host::Panel& panel) {
        for (int index = first; index <= last; ++index) {
            const double time = scenario.frameTime(index);
            // Values go first, then clicks, then the frame, so a click meets the values of its own
            // time and its effect shows in the same frame.
            playback_->timeline.apply(time, panel.variables());
            auto& clicks = playback_->clicks;
            // The margin lets a click at 0.3 s fall on a frame whose computed time is
            // 0.2999999999. nextClick outlasts the call, so the next range goes on from there and
            // no click is played twice.
            for (; playback_->nextClick < clicks.size() && clicks[playback_->nextClick].time <= time + 1e-9;
                 ++playback_->nextClick)
                if (panel.click(clicks[playback_->nextClick].x, clicks[playback_->nextClick].y))
                    clicks_.emplace_back(clicks[playback_->nextClick].x, clicks[playback_->nextClick].y);
            frame(draw && index == last);
        }
    });
}

}  // namespace gaugeview
