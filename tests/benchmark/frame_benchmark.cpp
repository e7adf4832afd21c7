// What one frame costs each gauge module in our host: the update (the
// scenario's values and the element callbacks), the drawing, and encoding
// the picture as PNG. Every iteration is one frame of the built-in flight.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark_modules.h"
#include "default_scenario.h"
#include "panel.h"
#include "png_file.h"
#include "renderer.h"
#include "scenario.h"
#include "scenario_player.h"

namespace {

struct GaugeRun {
    explicit GaugeRun(const std::string& path)
        : panel(path),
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

void draw(benchmark::State& state, const std::string& path) {
    GaugeRun run(path);
    for (auto _ : state) {
        state.PauseTiming();
        run.nextValues();
        run.panel.update();
        state.ResumeTiming();
        run.panel.generate(0);
        run.panel.draw();
        benchmark::DoNotOptimize(run.renderer.canvas().row(0));
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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
        bytes += gaugeview::encodePng(run.renderer.canvas(), gaugeview::PngSpeed::small, scale).size();
    }
    state.counters["bytes/frame"] =
        static_cast<double>(bytes) / std::max<double>(1, static_cast<double>(state.iterations()));
}

}  // namespace

int main(int argc, char** argv) {
    // The modules to measure, as the build lists them.
    std::stringstream modules(GAUGE_BENCHMARK_MODULES);
    for (std::string path; std::getline(modules, path, '|');) {
        if (path.empty()) continue;
        const std::string name = gaugeview::moduleNameOf(path);
        benchmark::RegisterBenchmark((name + "/update").c_str(), update, path);
        benchmark::RegisterBenchmark((name + "/draw").c_str(), draw, path);
        benchmark::RegisterBenchmark((name + "/png").c_str(), encodePng, path, 1)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((name + "/png_scale_3").c_str(), encodePng, path, 3)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
