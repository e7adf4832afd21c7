// Fuzz target: every gauge module through our host, drawing included. An
// input picks a module, meets it as newly loaded and plays it frames: before
// each, tokens that its elements and registered variables name take nasty
// values, now and then all of them at once, and clicks land on and around
// its mouse areas. After every frame and click the module's records and
// texts are checked, and the frame's picture, repainted where it changed,
// against the same frame drawn whole; a sanitizer report ends the run.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "canvas_equality.h"
#include "choices.h"
#include "frame/host_services.h"
#include "gauge_inputs.h"
#include "gauge_modules.h"
#include "host/drawing/renderer.h"
#include "host/module_file/host_error.h"
#include "host/panel/panel.h"
#include "module_reset.h"
#include "nasty_values.h"
#include "record_watch.h"

namespace {

struct Totals {
    long long inputs = 0;
    long long frames = 0;
    long long clicks = 0;
} totals;

void printTotals() {
    std::printf("gauge modules: %lld inputs, %lld frames, %lld clicks\n", totals.inputs, totals.frames,
                totals.clicks);
}

// Whether the picture repainted where the frame changed is the one the
// frame drawn whole gives.
bool sameCanvas(const host::Renderer& repainted, const host::Renderer& whole) {
    if (repainted.hasDrawn() != whole.hasDrawn()) return false;
    return !whole.hasDrawn() || canvas_equality::sameCanvas(repainted.canvas(), whole.canvas());
}

// Ends the run, which saves the input, when the module wrote where it may not.
class Checker {
public:
    explicit Checker(host::Panel& panel) : panel_(panel), watch_(panel) {}
    const std::vector<std::int32_t>& tokens() const { return watch_.tokens(); }

    template <typename Action>
    void run(const std::string& what, Action action) {
        watch_.begin(panel_);
        try {
            action();
        } catch (const host::HostError& error) {
            fail(what, {error.what()});
        }
        std::vector<std::string> problems = watch_.problems(panel_);
        if (panel_.textBufferFaults() > textFaultsSeen_) {
            problems.push_back("a text was written past its buffer or left unterminated (see the warnings)");
            textFaultsSeen_ = panel_.textBufferFaults();
        }
        if (!problems.empty()) fail(what, problems);
    }

    void require(bool holds, const std::string& what, const std::string& problem) const {
        if (!holds) fail(what, {problem});
    }

    // The kill routine releases what the host owns: only its own failures count.
    void kill() {
        try {
            panel_.kill();
        } catch (const host::HostError& error) {
            fail("the kill routine", {error.what()});
        }
    }

private:
    [[noreturn]] void fail(const std::string& what, const std::vector<std::string>& problems) const {
        std::fprintf(stderr, "%s, %s:\n", panel_.path().c_str(), what.c_str());
        for (const std::string& problem : problems) std::fprintf(stderr, "  %s\n", problem.c_str());
        for (const std::string& warning : panel_.warnings())
            std::fprintf(stderr, "  warning: %s\n", warning.c_str());
        std::abort();
    }

    host::Panel& panel_;
    fuzz::RecordWatch watch_;
    int textFaultsSeen_ = 0;
};

std::vector<std::unique_ptr<fuzz::ModuleReset>> modules;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* path : fuzz::instrumentedModulePaths)
        modules.push_back(std::make_unique<fuzz::ModuleReset>(path));
    std::atexit(printTotals);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Choices choose(data, size);
    const std::size_t module = choose.below(modules.size());
    modules[module]->restore();
    ++totals.inputs;

    host::Panel panel(fuzz::instrumentedModulePaths[module]);
    const bool outside = choose.flag();
    host::Renderer renderer(host::RenderOptions{.outside = outside});
    host::Renderer whole(host::RenderOptions{.outside = outside, .repaintChanges = false});
    panel.attachDrawer(&renderer);
    panel.start();
    Checker checker(panel);
    const std::vector<std::int32_t>& tokens = checker.tokens();
    const std::vector<fuzz::Point> points = fuzz::clickPoints(panel);
    fuzz::StoreSink values(panel.variables());

    for (int frame = 1; frame <= fuzz::framesPerInput; ++frame) {
        if (const std::optional<fuzz::Point> click = fuzz::chooseFrame(choose, values, tokens, points)) {
            const fuzz::Point point = *click;
            checker.run("a click at " + std::to_string(point.x) + "," + std::to_string(point.y),
                        [&] { panel.click(point.x, point.y); });
            ++totals.clicks;
        }
        checker.run("frame " + std::to_string(frame), [&] { panel.runFrame(); });
        whole.drawTree(panel);
        checker.require(sameCanvas(renderer, whole), "frame " + std::to_string(frame),
                        "the picture repainted where it changed is not the picture drawn whole");
        ++totals.frames;
    }
    checker.kill();
    return 0;
}
