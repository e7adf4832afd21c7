/*
 * Turns a scenario into a run of steps for the view's child and returns the paths of the key
 * pictures it ordered. Clicks and keys are first narrowed to this module and gauge. Each frame
 * then orders its values, its due clicks, the gauge's frame and only after that the pictures, so
 * that these show the frame's result.
 */
#include "scenario_player.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "progress_line.h"

namespace gaugeview {

std::string moduleNameOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

int frameAt(const Scenario& scenario, double time) {
    // Rounding can lift a product just above a whole number: 0.28 s at 25 fps gives
    // 7.000000000000001, which ceil alone would make frame 8 instead of 7. Times outside the
    // scenario land on its first or last frame.
    const double frame = std::ceil(time * scenario.fps - 1e-9);
    return static_cast<int>(std::clamp(frame, 0.0, scenario.frameCount() - 1.0));
}

PlayResult playScenario(OneShotView& view, const Scenario& scenario, const PlayRequest& request) {
    const std::string module = moduleNameOf(request.modulePath);
    const std::string& gauge = request.gaugeName;
    Timeline timeline(scenario, module, gauge);

    std::vector<ScenarioClick> clicks;
    for (const ScenarioClick& click : scenario.clicks)
        if (filterMatches(click.gauge, module, gauge)) clicks.push_back(click);
    std::multimap<int, std::string> keys;
    for (const ScenarioKey& key : scenario.keys)
        if (filterMatches(key.gauge, module, gauge)) keys.emplace(frameAt(scenario, key.time), key.label);

    const std::filesystem::path output(request.outputPath);
    const std::string stem = (output.parent_path() / output.stem()).string();
    const bool lastFrameOnly = output.extension() == ".png";
    PlayResult result;
    result.frames = scenario.frameCount();
    ProgressLine progress(stderr, module, result.frames, request.progress);
    StepWriter& steps = view.steps();
    if (!lastFrameOnly) steps.gifOpen(request.outputPath, request.scale);
    std::size_t nextClick = 0;
    for (int frame = 0; frame < result.frames; ++frame) {
        const double time = scenario.frameTime(frame);
        // The child's store holds what went before.
        timeline.apply(time, steps, true);
        // nextClick only moves forward, so no click is sent twice. The list is taken to be in time
        // order: a click not yet due holds back those behind it.
        for (; nextClick < clicks.size() && clicks[nextClick].time <= time + 1e-9; ++nextClick)
            steps.click(clicks[nextClick].x, clicks[nextClick].y);
        steps.frame();
        if (!lastFrameOnly) {
            // Hundredths of a second, rounded so that the delays add up to the scenario's time.
            const int delay = static_cast<int>(std::lround(100.0 * (frame + 1) / scenario.fps) -
                                               std::lround(100.0 * frame / scenario.fps));
            // At 30 fps the delays run 3, 4, 3: ten hundredths for three frames.
            steps.gifFrame(delay);
        }
        for (auto [key, end] = keys.equal_range(frame); key != end; ++key) {
            const std::string path = stem + "-" + key->second + ".png";
            steps.png(path, request.scale);
            result.keyFrames.push_back(path);
        }
        view.frameWritten();
        progress.update(frame + 1);
    }
    view.sendFrames();
    progress.finish();
    if (lastFrameOnly)
        steps.png(request.outputPath, request.scale);
    else
        steps.gifFinish();
    view.send("write");
    return result;
}

}  // namespace gaugeview
