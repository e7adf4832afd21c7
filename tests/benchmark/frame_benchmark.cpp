// What one frame costs each gauge module in our host: the update (the
// scenario's values and the element callbacks), the drawing, and encoding
// the picture as PNG. Every iteration is one frame of the built-in flight.
// The floor is a plain copy of a frame-sized buffer, measured in the same
// run, so that the drawing's cost reads as a multiple of it. The drawing
// repaints what changed from frame to frame; the whole redraw paints every
// frame in full, and the painted share says how much of the canvas the
// drawing painted over the flight.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark_modules.h"
#include "default_scenario.h"
#include "host/drawing/renderer.h"
#include "host/panel/panel.h"
#include "png_file.h"
#include "scenario.h"
#include "scenario_player.h"

namespace {

struct GaugeRun {
    explicit GaugeRun(const std::string& path, host::RenderOptions options = {})
        : panel(path),
          renderer(options),
          scenario(gaugeview::parseScenario(gaugeview::defaultScenarioText(), "default")),
          timeline(scenario, gaugeview::moduleNameOf(path), panel.gaugeName()) {
        panel.attachDrawer(&renderer);
        panel.start();
        panel.runFrame();
    }
    // The values of the next frame of the flight, round and round.
    void nextValues() {
        timeline.apply(scenario.frameTime(frame), panel.variables());
        frame = (frame + 1) % scenario.frameCount();
    }
    host::Panel panel;
    host::Renderer renderer;
    gaugeview::Scenario scenario;
    gaugeview::Timeline timeline;
    int frame = 0;
};

void update(benchmark::State& state, const std::string& path) {
    GaugeRun run(path);
    for (auto _ : state) {
        run.nextValues();
        run.panel.update();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Timed by hand around the drawing alone: pausing the benchmark's own
// clocks costs system calls that would weigh on a frame of a few microseconds.
void draw(benchmark::State& state, const std::string& path, bool repaintChanges) {
    GaugeRun run(path, {.repaintChanges = repaintChanges});
    const host::PaintCounts before = run.renderer.paintCounts();
    for (auto _ : state) {
        run.nextValues();
        run.panel.update();
        const auto start = std::chrono::steady_clock::now();
        run.panel.generate(0);
        run.panel.draw();
        benchmark::DoNotOptimize(run.renderer.canvas().row(0));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    const host::PaintCounts& after = run.renderer.paintCounts();
    if (after.canvasPixels > before.canvasPixels)
        state.counters["painted"] = static_cast<double>(after.paintedPixels - before.paintedPixels) /
                                    static_cast<double>(after.canvasPixels - before.canvasPixels);
}

// Four bytes a pixel, from one frame-sized buffer into another.
void copyFloor(benchmark::State& state, const std::string& path) {
    GaugeRun run(path);
    const host::Canvas& canvas = run.renderer.canvas();
    const std::vector<std::uint32_t> from(static_cast<std::size_t>(canvas.width()) * canvas.height(), 1u);
    std::vector<std::uint32_t> to(from.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(from.data());
        std::copy(from.begin(), from.end(), to.begin());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(from.size());
}

// Encoding a new frame of the flight as gaugeview keeps it, enlarged as
// `--scale K` enlarges it.
void encodePng(benchmark::State& state, const std::string& path, int scale) {
    GaugeRun run(path);
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        run.nextValues();
        run.panel.runFrame();
        state.ResumeTiming();
        bytes += gaugeview::encodePng(run.renderer.canvas(), scale).size();
    }
    state.counters["bytes/frame"] =
        static_cast<double>(bytes) / std::max<double>(1, static_cast<double>(state.iterations()));
}

// The console's report, with each run's time per iteration kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                const std::string name = withoutSuffix(run.benchmark_name());
                nanoseconds_[name] = run.GetAdjustedRealTime() *
                                     benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                     benchmark::GetTimeUnitMultiplier(run.time_unit);
                if (const auto painted = run.counters.find("painted"); painted != run.counters.end())
                    painted_[name] = painted->second.value;
            }
    }
    // Per module: the drawing, the floor and how many floors the drawing
    // takes; the whole redraw and its floors beside it, and the share of
    // the canvas that the drawing painted.
    void printDrawingOverFloor(const std::vector<std::string>& names) const {
        std::printf("\n%-10s %12s %12s %8s %12s %8s %8s\n", "module", "draw (us)", "floor (us)", "ratio",
                    "whole (us)", "ratio", "painted");
        for (const std::string& name : names) {
            const auto draw = nanoseconds_.find(name + "/draw");
            const auto floor = nanoseconds_.find(name + "/floor");
            if (draw == nanoseconds_.end() || floor == nanoseconds_.end() || floor->second <= 0) continue;
            std::printf("%-10s %12.2f %12.2f %7.1fx", name.c_str(), draw->second / 1000, floor->second / 1000,
                        draw->second / floor->second);
            if (const auto whole = nanoseconds_.find(name + "/whole_redraw"); whole != nanoseconds_.end())
                std::printf(" %12.2f %7.1fx", whole->second / 1000, whole->second / floor->second);
            else
                std::printf(" %12s %8s", "-", "-");
            if (const auto painted = painted_.find(name + "/draw"); painted != painted_.end())
                std::printf(" %7.1f%%", 100 * painted->second);
            std::printf("\n");
        }
    }

private:
    // "Vannick/draw/manual_time" is the drawing of "Vannick/draw".
    static std::string withoutSuffix(std::string name) {
        const std::string manual = "/manual_time";
        if (name.size() > manual.size() && name.ends_with(manual)) name.resize(name.size() - manual.size());
        return name;
    }
    std::map<std::string, double> nanoseconds_;
    std::map<std::string, double> painted_;  // the share of the canvas painted
};

}  // namespace

int main(int argc, char** argv) {
    // The modules to measure, as the build lists them.
    std::stringstream modules(GAUGE_BENCHMARK_MODULES);
    std::vector<std::string> names;
    for (std::string path; std::getline(modules, path, '|');) {
        if (path.empty()) continue;
        const std::string name = gaugeview::moduleNameOf(path);
        names.push_back(name);
        benchmark::RegisterBenchmark((name + "/update").c_str(), update, path);
        benchmark::RegisterBenchmark((name + "/floor").c_str(), copyFloor, path);
        benchmark::RegisterBenchmark((name + "/draw").c_str(), draw, path, true)->UseManualTime();
        benchmark::RegisterBenchmark((name + "/whole_redraw").c_str(), draw, path, false)->UseManualTime();
        benchmark::RegisterBenchmark((name + "/png").c_str(), encodePng, path, 1)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((name + "/png_scale_3").c_str(), encodePng, path, 3)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printDrawingOverFloor(names);
    benchmark::Shutdown();
    return 0;
}
