// The live bench's round trip per gauge module when a slider moves: the
// value sent and the frames it needs run, answered either as the page has
// it, on its live socket (each module's new picture the moment it is drawn,
// then what changed in the state, then the answer to the action), or as
// other clients do, with the whole state and then the picture fetched. The
// server runs in this process on a free port of 127.0.0.1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"
#include "bench_client.h"
#include "bench_serving.h"
#include "benchmark_modules.h"
#include "scenario_player.h"

namespace {

struct ServedBench {
    ServedBench(const std::string& path, bool outside)
        : bench(gaugeview::BenchSetup{.modules = {path}, .outside = outside, .process = {GAUGEVIEW}}) {
        client = std::make_unique<bench_client::Client>(server.port());
        client->keepAlive(true);
        for (const auto& control : bench.controls())
            if (control.slider && !token) {
                token = control.token;
                range = *control.slider;
            }
    }
    gaugeview::Bench bench;
    bench_serving::ServerThread server{bench};
    std::unique_ptr<bench_client::Client> client;  // last: it closes before the server stops
    std::int32_t token = 0;  // the first number the module reads, moved along its slider
    gaugeview::SliderRange range{};
};

std::string valueBody(const ServedBench& served, int step) {
    const double value = served.range.least + (served.range.most - served.range.least) * (step % 100) / 100.0;
    return "{\"token\":" + std::to_string(served.token) + ",\"value\":\"" + std::to_string(value) + "\"";
}

// The whole state, then the picture: two requests.
void stateThenPicture(benchmark::State& state, const std::string& path, int scale, bool outside) {
    ServedBench served(path, outside);
    if (served.token == 0) {
        state.SkipWithError("the module reads no number");
        return;
    }
    const std::string picture = "/api/picture?module=0&scale=" + std::to_string(scale);
    std::size_t stateBytes = 0, pictureBytes = 0;
    int step = 0;
    for (auto _ : state) {
        const auto answer = served.client->post("/api/value", valueBody(served, step++) + "}");
        const auto png = served.client->get(picture);
        if (!answer || answer->status != 200 || !png || png->status != 200) {
            state.SkipWithError("the bench did not answer");
            return;
        }
        stateBytes += answer->body.size();
        pictureBytes += png->body.size();
    }
    const double count = std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["state bytes"] = static_cast<double>(stateBytes) / count;
    state.counters["PNG bytes"] = static_cast<double>(pictureBytes) / count;
    state.counters["round trips/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A state as large as a bench holds in practice: a line of 23,000 clicks
// on the fixture's button, kept 32 times (8.4 MB). False if the bench
// refused any of it.
bool keepLongLines(ServedBench& served) {
    const auto post = [&](const std::string& path, const nlohmann::json& body) {
        const auto answer = served.client->post(path, body.dump());
        return answer && answer->status == 200;
    };
    if (!post("/api/click", {{"module", 0}, {"x", 35}, {"y", 5}})) return false;
    const auto answer = served.client->get("/api/state");
    if (!answer) return false;
    const std::string line = nlohmann::json::parse(answer->body).at("line");
    const auto click = line.find(" click=35,5");
    if (click == std::string::npos) return false;
    std::string longLine = line.substr(0, click);
    for (int i = 0; i < 23000; ++i) longLine += " click=35,5";
    if (!post("/api/line", {{"text", longLine + line.substr(click + 11)}})) return false;
    for (int i = 0; i < 32; ++i)
        if (!post("/api/keep", {{"name", "state " + std::to_string(i)}})) return false;
    return true;
}

// As the page has it: the action on its live socket, the picture as it
// comes, then what changed and the answer; with 32 long lines kept, if
// asked.
void liveSocket(benchmark::State& state, const std::string& path, bool outside, bool keptLines) {
    ServedBench served(path, outside);
    if (served.token == 0) {
        state.SkipWithError("the module reads no number");
        return;
    }
    if (keptLines && !keepLongLines(served)) {
        state.SkipWithError("the bench did not keep the lines");
        return;
    }
    bench_client::LivePage page(served.server.port());
    // The greeting: the picture and the whole state.
    if (!page.nextWhere([](const bench_client::LiveMessage& message) { return !message.binary; })) {
        state.SkipWithError("the bench did not greet the page");
        return;
    }
    std::size_t pictureBytes = 0, changeBytes = 0;
    const std::uint64_t processBytesBefore = served.bench.module(0).bytesFromProcess();
    double toPicture = 0;  // ms
    int step = 0;
    for (auto _ : state) {
        const int id = step;
        const auto sent = std::chrono::steady_clock::now();
        page.send(valueBody(served, step++) + ",\"id\":" + std::to_string(id) + ",\"post\":\"/api/value\"}");
        bool pictureCame = false;
        for (;;) {
            const auto message = page.next();
            if (!message) {
                state.SkipWithError("the bench did not answer");
                return;
            }
            if (message->binary) {
                if (!pictureCame)
                    toPicture +=
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                            .count();
                pictureCame = true;
                pictureBytes += message->bytes.size();
                continue;
            }
            const nlohmann::json text = message->json();
            if (text.contains("reply")) break;
            changeBytes += message->bytes.size();
        }
    }
    const double count = std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["ms to the picture"] = toPicture / count;
    state.counters["PNG bytes"] = static_cast<double>(pictureBytes) / count;
    state.counters["change bytes"] = static_cast<double>(changeBytes) / count;
    // What the module's server sent for each change, the frames it runs and
    // their description.
    state.counters["process bytes"] =
        static_cast<double>(served.bench.module(0).bytesFromProcess() - processBytesBefore) / count;
    state.counters["round trips/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A module started afresh, as a reload or Restart starts it: its process
// started, the module loaded and its first frames drawn.
void start(benchmark::State& state, const std::string& path, bool outside) {
    gaugeview::Bench bench({.modules = {path}, .outside = outside, .process = {GAUGEVIEW}});
    for (auto _ : state) {
        bench.restart(0);
        if (!bench.module(0).running()) {
            state.SkipWithError(bench.module(0).error().c_str());
            return;
        }
    }
}

// A hot reload of the navigation display with 20,000 clicks on its mode
// knob to play again: a restart, and the clicks in one command.
void reloadClicks(benchmark::State& state, const std::string& path) {
    constexpr int clicks = 20000;
    gaugeview::Bench bench({.modules = {path}, .process = {GAUGEVIEW}});
    std::string line = "0";
    for (int i = 0; i < clicks; ++i) line += " click=207,-84";
    bench.applyLine(line + "\n0.3 key=bench\n", "clicks");
    auto& module = bench.module(0);
    const std::uint64_t commands = module.commandsToProcess();
    for (auto _ : state) {
        bench.reload(0);
        if (module.reloadClicks() != clicks) {
            state.SkipWithError(
                ("only " + std::to_string(module.reloadClicks()) + " clicks played again").c_str());
            return;
        }
    }
    state.counters["commands"] = benchmark::Counter(
        static_cast<double>(module.commandsToProcess() - commands), benchmark::Counter::kAvgIterations);
}

void registerModule(const std::string& path, const std::string& name) {
    for (const bool outside : {false, true}) {
        benchmark::RegisterBenchmark((name + "/live socket" + (outside ? "/outside" : "")).c_str(),
                                     liveSocket, path, outside, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        for (const int scale : {1, 3})
            benchmark::RegisterBenchmark(
                (name + "/state, then picture/scale:" + std::to_string(scale) + (outside ? "/outside" : ""))
                    .c_str(),
                stateThenPicture, path, scale, outside)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::RegisterBenchmark((name + "/start").c_str(), start, path, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Only the navigation display has knobs.
    if (name.rfind("Vannick", 0) == 0)
        benchmark::RegisterBenchmark((name + "/reload, 20000 clicks").c_str(), reloadClicks, path)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
    std::stringstream modules(GAUGE_BENCHMARK_MODULES);
    // The fixture (the first module) beside a state of 8.4 MB.
    const std::string fixture =
        std::string(GAUGE_BENCHMARK_MODULES).substr(0, std::string(GAUGE_BENCHMARK_MODULES).find('|'));
    benchmark::RegisterBenchmark(
        (gaugeview::moduleNameOf(fixture) + "/live socket/beside 32 kept lines").c_str(), liveSocket, fixture,
        false, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (std::string path; std::getline(modules, path, '|');)
        if (!path.empty()) registerModule(path, gaugeview::moduleNameOf(path));
#if defined(GAUGE_BENCHMARK_GAU_MODULES)
    // What ships, under Wine beside the .so: the same round trips.
    setenv("GAUGEVIEW_WINEPREFIX", GAUGE_BENCHMARK_WINEPREFIX, 0);
    std::stringstream gaus(GAUGE_BENCHMARK_GAU_MODULES);
    for (std::string path; std::getline(gaus, path, '|');)
        if (!path.empty()) registerModule(path, gaugeview::moduleNameOf(path) + ".gau");
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
