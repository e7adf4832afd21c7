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

#include "choices.h"
#include "frame/host_services.h"
#include "gauge_modules.h"
#include "host/drawing/renderer.h"
#include "host/module_file/host_error.h"
#include "host/panel/panel.h"
#include "module_reset.h"
#include "nasty_values.h"
#include "record_watch.h"

namespace {

constexpr int framesPerInput = 200;
constexpr std::size_t settingsPerFrame = 6;

struct Totals {
    long long inputs = 0;
    long long frames = 0;
    long long clicks = 0;
} totals;

void printTotals() {
    std::printf("gauge modules: %lld inputs, %lld frames, %lld clicks\n", totals.inputs, totals.frames,
                totals.clicks);
}

struct Point {
    int x;
    int y;
};

int clamped(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// Inside each area's corners and centre, and one pixel beyond each side.
std::vector<Point> clickPoints(const host::Panel& panel) {
    std::vector<Point> points{{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}};
    const gauge::MouseArea* area = panel.mouseAreas();
    for (int i = 0; area != nullptr && area[i].type != gauge::mouseListEnd; ++i) {
        const long long x = area[i].boxX, y = area[i].boxY, w = area[i].boxWidth, h = area[i].boxHeight;
        const long long xs[] = {x - 1, x, x + w / 2, x + w - 1, x + w};
        const long long ys[] = {y - 1, y, y + h / 2, y + h - 1, y + h};
        for (const long long px : xs)
            for (const long long py : ys) points.push_back({clamped(px), clamped(py)});
    }
    return points;
}

void setText(host::VariableStore& store, std::int32_t token, const std::optional<std::string>& text) {
    if (text)
        store.setText(token, *text);
    else
        store.setNullText(token);
}

// A value of the kind the token carries: from the nasty tables, made of
// the input's raw bits, or an ordinary number of any size from a thousandth
// to a hundred thousand, a whole one up to what a gear position reaches, or
// a small flag value.
void setValue(fuzz::Choices& choose, host::VariableStore& store, std::int32_t token) {
    const std::size_t how = choose.below(6);
    if (gauge::isTextToken(token)) {
        setText(store, token, how < 3 ? choose.pick(fuzz::nastyTexts) : choose.text(40));
    } else if (gauge::isIntegerToken(token)) {
        store.setInteger(token, how < 2   ? choose.pick(fuzz::nastyIntegers)
                                : how < 4 ? choose.between(-2, 2)
                                          : choose.integral<std::int32_t>());
    } else if (how == 0) {
        store.setDouble(token, choose.pick(fuzz::nastyNumbers));
    } else if (how == 1) {
        store.setDouble(token, choose.anyDouble());
    } else if (how == 2) {
        const double size = std::pow(10.0, choose.number(-3.0, 5.0));
        store.setDouble(token, choose.flag() ? size : -size);
    } else if (how == 3) {
        store.setDouble(token, choose.between(-400, 17000));
    } else {
        store.setDouble(token, choose.between(-2, 2));
    }
}

// Every token at once to the same entry of the tables.
void setEverything(host::VariableStore& store, const std::vector<std::int32_t>& tokens, std::size_t entry) {
    for (const std::int32_t token : tokens) {
        if (gauge::isTextToken(token))
            setText(store, token, fuzz::nastyTexts[entry % std::size(fuzz::nastyTexts)]);
        else if (gauge::isIntegerToken(token))
            store.setInteger(token, fuzz::nastyIntegers[entry % std::size(fuzz::nastyIntegers)]);
        else
            store.setDouble(token, fuzz::nastyNumbers[entry % std::size(fuzz::nastyNumbers)]);
    }
}

// Whether the picture repainted where the frame changed is the one the
// frame drawn whole gives.
bool sameCanvas(const host::Renderer& repainted, const host::Renderer& whole) {
    if (repainted.hasDrawn() != whole.hasDrawn()) return false;
    if (!whole.hasDrawn()) return true;
    const host::Canvas& a = repainted.canvas();
    const host::Canvas& b = whole.canvas();
    if (a.width() != b.width() || a.height() != b.height() || a.originX() != b.originX() ||
        a.originY() != b.originY())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (!std::equal(a.row(y), a.row(y) + a.width(), b.row(y))) return false;
    return true;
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
    const std::vector<Point> points = clickPoints(panel);

    for (int frame = 1; frame <= framesPerInput; ++frame) {
        const std::uint8_t step = choose.byte();
        if (step % 16 == 0) setEverything(panel.variables(), tokens, choose.byte());
        const std::size_t settings = (step >> 4) % (settingsPerFrame + 1);
        for (std::size_t i = 0; i < settings && !tokens.empty(); ++i)
            setValue(choose, panel.variables(), choose.pick(tokens));
        if (choose.flag()) {
            const Point point = choose.pick(points);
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
