/*
 * Renders one gauge through a scenario and writes the pictures. playScenario first narrows the
 * clicks and key frames to this module and gauge, with frameAt turning each key's time into a
 * frame number. Each pass of the loop then sets the variables, plays the clicks that are due, runs
 * the panel and only then reads the canvas, so a picture shows the values and clicks of its own
 * moment. The renderer passed in must therefore be the one the panel draws to.
 */
#include "scenario_player.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "gif_animation.h"
#include "png_file.h"
#include "progress_line.h"

namespace gaugeview {

std::string moduleNameOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// At 10 fps a time of 1.25 gives 12.5 and so frame 13. The small subtraction keeps a product a
// hair above 12 on frame 12, and a time past the end lands on the last frame.
int frameAt(const Scenario& scenario, double time) {
    const double frame = std::ceil(time * scenario.fps - 1e-9);
    return static_cast<int>(std::clamp(frame, 0.0, scenario.frameCount() - 1.0));
}

PlayResult playScenario(host::Panel& panel, const host::Renderer& renderer, const Scenario& scenario,
                        const PlayRequest& request) {
    const std::string module = moduleNameOf(panel.path());
    const std::string gauge = panel.gaugeName();
    Timeline timeline(scenario, module, gauge);

    std::vector<ScenarioClick> clicks;
    for (const ScenarioClick& click : scenario.clicks)
        if (filterMatches(click.gauge, module, gauge)) clicks.push_back(click);
    std::multimap<int, std::string> keys;
    for (const ScenarioKey& key : scenario.keys)
        if (filterMatches(key.gauge, module, gauge)) keys.emplace(frameAt(scenario, key.time), key.label);

    const std::filesystem::path output(request.outputPath);
    // An output of out/flight.gif and a label climb give out/flight-climb.png.
    const std::string stem = (output.parent_path() / output.stem()).string();
    const bool lastFrameOnly = output.extension() == ".png";
    PlayResult result;
    result.frames = scenario.frameCount();
    std::optional<GifAnimation> gif;
    ProgressLine progress(stderr, module, result.frames, request.progress);
    std::size_t nextClick = 0;
    for (int frame = 0; frame < result.frames; ++frame) {
        const double time = scenario.frameTime(frame);
        timeline.apply(time, panel.variables());
        // nextClick only moves forward, so a click is played once, in the first frame that reaches
        // its time. This counts on the clicks being in time order: a late one would hold back
        // those behind it.
        for (; nextClick < clicks.size() && clicks[nextClick].time <= time + 1e-9; ++nextClick)
            panel.click(clicks[nextClick].x, clicks[nextClick].y);
        panel.runFrame();
        const host::Canvas& picture = renderer.canvas();
        if (!lastFrameOnly) {
            // The file is opened only now because its size comes from a drawn canvas.
            if (!gif) gif.emplace(request.outputPath, picture.width(), picture.height(), request.scale);
            // Hundredths of a second, rounded so that the delays add up to the scenario's time.
            const int delay = static_cast<int>(std::lround(100.0 * (frame + 1) / scenario.fps) -
                                               std::lround(100.0 * frame / scenario.fps));
            // At 30 fps the first delays are 3, 4 and 3: the rounded times are 3, 7 and 10
            // hundredths.
            gif->addFrame(picture, delay);
        }
        for (auto [key, end] = keys.equal_range(frame); key != end; ++key) {
            const std::string path = stem + "-" + key->second + ".png";
            writePng(path, picture, request.scale);
            result.keyFrames.push_back(path);
        }
        progress.update(frame + 1);
    }
    progress.finish();
    if (lastFrameOnly) {
        writePng(request.outputPath, renderer.canvas(), request.scale);
    } else {
        gif->finish();
        result.gifFrames = gif->framesWritten();
    }
    return result;
}

}  // namespace gaugeview
