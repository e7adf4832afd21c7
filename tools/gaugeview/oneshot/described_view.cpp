/*
 * Runs one module in a server process, draws the frames it describes and writes them as a PNG or,
 * for a scenario, as a GIF or its last frame with key frames beside it. describedView sets the
 * signal handlers, starts the server and turns exceptions into a message and a result of 1. run
 * loads the module, applies the settings and either hands over to playDescribed or runs a fixed
 * number of frames. One renderer serves the whole run, so its canvas ends up holding the last
 * frame drawn.
 */
#include "described_view.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "child_processes.h"
#include "described_module.h"
#include "gif_animation.h"
#include "host/drawing/renderer.h"
#include "png_file.h"
#include "progress_line.h"
#include "scenario_player.h"
#include "server_process.h"
#include "wine_session.h"

namespace gaugeview {
namespace {

std::vector<Setting> settingsOf(const std::vector<TokenValue>& values) {
    std::vector<Setting> settings;
    for (const TokenValue& value : values) settings.push_back({value});
    return settings;
}

// Every warning once, in the order first seen.
class Warnings {
public:
    void add(const std::vector<std::string>& warnings) {
        for (const std::string& warning : warnings)
            if (seen_.insert(warning).second) order_.push_back(warning);
    }
    void print() const {
        for (const std::string& warning : order_)
            std::fprintf(stderr, "gaugeview: warning: %s\n", warning.c_str());
    }

private:
    std::set<std::string> seen_;
    std::vector<std::string> order_;
};

// The renderer's warnings are taken after the draw, so that those this frame caused are among
// them.
const host::Canvas& drawn(host::Renderer& renderer, const FrameAnswer& answer, Warnings& warnings) {
    renderer.draw(answer.frame);
    warnings.add(answer.frame.warnings);
    warnings.add(renderer.takeWarnings());
    return renderer.canvas();
}

// The scenario frame by frame: the GIF, or the last frame alone, and the key
// frames beside it.
int playDescribed(DescribedModule& module, host::Renderer& renderer, const Scenario& scenario,
                  const ViewOptions& options, Warnings& warnings, PlayResult& result) {
    const std::string name = moduleNameOf(options.module);
    // Several keys may fall on the same frame; each gets its own file.
    std::multimap<int, std::string> keys;
    for (const ScenarioKey& key : scenario.keys)
        if (filterMatches(key.gauge, name, module.gaugeName()))
            keys.emplace(frameAt(scenario, key.time), key.label);
    const std::filesystem::path output(options.output);
    // Output "out/fly.gif" and label "climb" give "out/fly-climb.png".
    const std::string stem = (output.parent_path() / output.stem()).string();
    const bool lastFrameOnly = output.extension() == ".png";
    result.frames = scenario.frameCount();
    std::optional<GifAnimation> gif;
    ProgressLine progress(stderr, name, result.frames, options.progress, options.progressAlways);
    module.beginScenario(scenario);
    // Frames go in commands sized to take about a fortieth of a second at
    // the pace of the last one, growing at most eightfold: a round trip a
    // frame would cost a small gauge more than its frames, and a slow one
    // stays far within the time limit.
    constexpr auto commandTime = std::chrono::milliseconds(25);
    constexpr int mostPerCommand = 256;
    int perCommand = 1;
    int first = 0;
    int last = 0;
    auto asked = std::chrono::steady_clock::now();
    // The first command holds frame 0 alone, since no pace is known yet.
    module.askEach(first, last);
    while (first < result.frames) {
        module.takeEach();
        // The clock started when these frames were asked for, before the previous ones were drawn,
        // so slow drawing also makes the next command smaller.
        const auto took = std::chrono::steady_clock::now() - asked;
        const double perFrame =
            std::chrono::duration<double>(took).count() / static_cast<double>(last - first + 1);
        const double fitting =
            perFrame > 0 ? std::chrono::duration<double>(commandTime).count() / perFrame : 1e9;
        // If 8 frames took 40 ms, each took 5 ms and the next command gets 5. If a single frame
        // took 1 ms, 25 would fit but the eightfold limit allows 8.
        perCommand =
            static_cast<int>(std::clamp(fitting, 1.0, std::min(8.0 * perCommand, 1.0 * mostPerCommand)));
        // The next frames run while these are drawn.
        const int nextFirst = last + 1;
        // After the last frame nextFirst equals result.frames: nothing more is asked, and the loop
        // ends once the frames in hand are drawn.
        const int nextLast = std::min(result.frames - 1, nextFirst + perCommand - 1);
        if (nextFirst < result.frames) {
            asked = std::chrono::steady_clock::now();
            module.askEach(nextFirst, nextLast);
        }
        // Each frame is drawn even when only the last is kept: key frames and warnings come from
        // the ones between.
        for (int frame = first; frame <= last; ++frame) {
            const host::Canvas& picture = drawn(renderer, module.nextOfEach(), warnings);
            if (!lastFrameOnly) {
                // Opened at the first picture, which gives the size.
                if (!gif) gif.emplace(options.output, picture.width(), picture.height(), options.scale);
                // GIF delays are whole hundredths of a second. Taking the difference of rounded
                // times keeps errors from adding up: at 30 fps the delays are 3, 4, 3, which make
                // 10 for three frames, where rounding each alone would give 9.
                const int delay = static_cast<int>(std::lround(100.0 * (frame + 1) / scenario.fps) -
                                                   std::lround(100.0 * frame / scenario.fps));
                gif->addFrame(picture, delay);
            }
            for (auto [key, end] = keys.equal_range(frame); key != end; ++key) {
                const std::string path = stem + "-" + key->second + ".png";
                writePng(path, picture, options.scale);
                result.keyFrames.push_back(path);
            }
            progress.update(frame + 1);
        }
        first = nextFirst;
        last = nextLast;
    }
    progress.finish();
    if (lastFrameOnly) {
        writePng(options.output, renderer.canvas(), options.scale);
    } else {
        gif->finish();
        result.gifFrames = gif->framesWritten();
    }
    return result.frames;
}

int run(const ViewOptions& options, const std::optional<Scenario>& scenario, ServerProcess& server) {
    DescribedModule module(server, options.module);
    // Has to follow the load, which is what makes the gauge's own name known.
    if (scenario) checkGaugeFilters(*scenario, {moduleNameOf(options.module), module.gaugeName()});
    host::Renderer renderer(host::RenderOptions{.outside = options.outside});
    renderer.usePictures(module.pictures());
    Warnings warnings;

    int framesRun = 0;
    if (scenario) {
        // Zero frames: this only applies the settings, so that they are in place before the
        // scenario's first frame.
        warnings.add(module.frames(settingsOf(options.settings), {}, 0).frame.warnings);
        PlayResult result;
        framesRun = playDescribed(module, renderer, *scenario, options, warnings, result);
        const bool lastOnly = std::filesystem::path(options.output).extension() == ".png";
        std::printf("%s: %d frames (%s at %g fps)%s %s", moduleNameOf(options.module).c_str(), result.frames,
                    formatTime(scenario->length()).c_str(), scenario->fps, lastOnly ? ", the last in" : " in",
                    options.output.c_str());
        if (!result.keyFrames.empty()) std::printf(", %zu key frames beside it", result.keyFrames.size());
        std::printf("\n");
    } else {
        const FrameAnswer answer = module.frames(settingsOf(options.settings), options.clicks,
                                                 static_cast<std::uint32_t>(options.frames));
        framesRun = options.frames;
        if (framesRun > 0) drawn(renderer, answer, warnings);
        if (!options.output.empty()) writePng(options.output, renderer.canvas(), options.scale);
    }
    // The server must still be answering for the dump, so quit comes after it.
    if (options.dump) std::fputs(server.asGiven(module.dump(framesRun), options.module).c_str(), stdout);
    module.quit();
    warnings.print();
    return 0;
}

}  // namespace

// Goes by the first two bytes, not the file's extension. A file that cannot be opened or is
// shorter gives false, and so is handed to the native server.
bool isWindowsModule(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char magic[2] = {};
    return file.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

// A signal that ends this program ends the module's process first: Wine's
// does not go with its parent by itself.
void onStopSignal(int signal) {
    // Noted before the kill, so that whoever finds the process gone can already see the signal
    // that caused it.
    noteStopSignal(signal);
    killModuleGroups();
}

// Ends this program by the signal it caught, as it would have ended.
[[noreturn]] void endAsSignalled() {
    const int signal = stopSignal();
    // With our handler still in place, raise would only run onStopSignal again.
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // A blocked signal would stay pending instead of ending the program.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    // Reached only if the signal did not end the program; SIGTERM, 15, then gives 143, as shells
    // report it.
    _exit(128 + signal);
}

int describedView(const ViewOptions& options, const std::optional<Scenario>& scenario) {
    // Set before any process starts, so that a signal during the start is handled too.
    for (const int signal : programStopSignals) std::signal(signal, onStopSignal);
    const auto report = [&](const std::string& message) {
        // Messages of the host name their file already.
        if (message.rfind(options.module + ":", 0) == 0)
            std::fprintf(stderr, "gaugeview: %s\n", message.c_str());
        else
            std::fprintf(stderr, "gaugeview: %s: %s\n", options.module.c_str(), message.c_str());
        return 1;
    };
    // Declared before the server, and so destroyed after it.
    std::unique_ptr<WineSession> wine;
    std::unique_ptr<ServerProcess> server;
    // Starting has its own try block because the handlers further down use server, which is still
    // null if this fails.
    try {
        if (isWindowsModule(options.module)) {
            wine = std::make_unique<WineSession>(windowsServerProgram());
            // Wine's server and services start here, outside every deadline
            // and before this program adopts what its module processes start.
            wine->warmUp();
            server = std::make_unique<ServerProcess>(*wine, options.timeLimit);
        } else {
            server = std::make_unique<ServerProcess>(nativeServerProgram(), options.timeLimit);
        }
    } catch (const std::exception& error) {
        return report(error.what());
    }
    try {
        // ServerEnded derives from std::exception, so its handler must come first.
        return run(options, scenario, *server);
    } catch (const ServerEnded& ended) {
        if (stopSignal() != 0) {
            // Ending by a signal runs no destructors, so the server is destroyed by hand first.
            server.reset();
            endAsSignalled();
        }
        std::fprintf(stderr, "gaugeview: %s: %s\n", options.module.c_str(),
                     server->asGiven(ended.what(), options.module).c_str());
    } catch (const std::exception& error) {
        return report(server->asGiven(error.what(), options.module));
    }
    return 1;
}

}  // namespace gaugeview
