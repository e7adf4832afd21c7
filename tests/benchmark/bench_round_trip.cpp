// The live bench's round trip per gauge module, as the page makes it when a
// slider moves: the value sent over HTTP, the frames it needs run, the state
// answered, then the picture fetched and encoded as PNG. The server runs in
// this process on a free port of 127.0.0.1.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"
#include "bench_server.h"
#include "benchmark_modules.h"
#include "scenario_player.h"

namespace {

struct ServedBench {
    ServedBench(const std::string& path, bool outside)
        : bench(gaugeview::BenchSetup{.modules = {path}, .outside = outside, .process = {GAUGEVIEW}}) {
        server.bind("127.0.0.1", 0);
        serving = std::thread([this] { server.run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);  // as browsers do
        for (const auto& control : bench.controls())
            if (control.slider && !token) {
                token = control.token;
                range = *control.slider;
            }
    }
    ~ServedBench() {
        client.reset();
        server.stop();
        serving.join();
    }
    gaugeview::Bench bench;
    gaugeview::BenchServer server{bench, 3};
    std::thread serving;
    std::unique_ptr<httplib::Client> client;
    std::int32_t token = 0;  // the first number the module reads, moved along its slider
    gaugeview::SliderRange range{};
};

void roundTrip(benchmark::State& state, const std::string& path, int scale, bool outside) {
    ServedBench served(path, outside);
    if (served.token == 0) {
        state.SkipWithError("the module reads no number");
        return;
    }
    const std::string picture = "/api/picture?module=0&scale=" + std::to_string(scale);
    std::size_t bytes = 0;
    int step = 0;
    for (auto _ : state) {
        const double value =
            served.range.least + (served.range.most - served.range.least) * (step++ % 100) / 100.0;
        const std::string body =
            "{\"token\":" + std::to_string(served.token) + ",\"value\":\"" + std::to_string(value) + "\"}";
        const auto answer = served.client->Post("/api/value", body, "application/json");
        const auto png = served.client->Get(picture.c_str());
        if (!answer || answer->status != 200 || !png || png->status != 200) {
            state.SkipWithError("the bench did not answer");
            return;
        }
        bytes += png->body.size();
    }
    state.counters["PNG bytes"] =
        static_cast<double>(bytes) / std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["round trips/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
    std::stringstream modules(GAUGE_BENCHMARK_MODULES);
    for (std::string path; std::getline(modules, path, '|');) {
        if (path.empty()) continue;
        const std::string name = gaugeview::moduleNameOf(path);
        for (const int scale : {1, 3})
            for (const bool outside : {false, true})
                benchmark::RegisterBenchmark(
                    (name + "/scale:" + std::to_string(scale) + (outside ? "/outside" : "")).c_str(),
                    roundTrip, path, scale, outside)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
