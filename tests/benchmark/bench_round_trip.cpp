// The live bench's round trip per gauge module when a slider moves: the
// value sent over HTTP and the frames it needs run, answered either as the
// page does it, with what changed since the version it holds and the new
// picture as PNG in one answer, or as other clients do, with the whole state
// and then the picture fetched. The server runs in this process on a free
// port of 127.0.0.1.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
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
        const auto answer =
            served.client->Post("/api/value", valueBody(served, step++) + "}", "application/json");
        const auto png = served.client->Get(picture.c_str());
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

// Whether the answer's first part has come whole.
bool firstPartWhole(const std::string& bytes) {
    if (bytes.size() < 4) return false;
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(bytes[i]);
    if (bytes.size() < 4 + length) return false;
    const auto head = nlohmann::json::parse(bytes.substr(4, length));
    return bytes.size() >= 4 + length + head.at("bytes").get<std::size_t>();
}

// What changed and the picture in one answer, as the page asks: the
// picture's part first, then the rest.
void oneAnswer(benchmark::State& state, const std::string& path, int scale, bool outside) {
    ServedBench served(path, outside);
    if (served.token == 0) {
        state.SkipWithError("the module reads no number");
        return;
    }
    std::uint64_t version = served.bench.version();
    const auto first = served.client->Get("/api/state");  // the version held from here on
    if (!first || first->status != 200) {
        state.SkipWithError("the bench did not answer");
        return;
    }
    std::size_t answerBytes = 0, pictureBytes = 0;
    double toPicture = 0;  // ms
    int step = 0;
    for (auto _ : state) {
        const std::string body = valueBody(served, step++) + ",\"since\":" + std::to_string(version) +
                                 ",\"scale\":" + std::to_string(scale) + "}";
        // The answer's bytes as they come, and when the first part (the
        // picture's) is whole: what the page waits for before it shows it.
        httplib::Request request;
        request.method = "POST";
        request.path = "/api/value";
        request.headers = {{"Content-Type", "application/json"}};
        request.body = body;
        std::string bytes;
        const auto sent = std::chrono::steady_clock::now();
        bool pictureCame = false;
        request.content_receiver = [&](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
            bytes.append(data, size);
            if (!pictureCame && firstPartWhole(bytes)) {
                pictureCame = true;
                toPicture +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                        .count();
            }
            return true;
        };
        httplib::Response answer;
        httplib::Error error = httplib::Error::Success;
        if (!served.client->send(request, answer, error) || answer.status != 200 || bytes.size() < 4) {
            state.SkipWithError("the bench did not answer");
            return;
        }
        // Part by part: each picture's, then the last with the version.
        for (std::size_t at = 0; at + 4 <= bytes.size();) {
            std::size_t length = 0;
            for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(bytes[at + i]);
            const auto head = nlohmann::json::parse(bytes.substr(at + 4, length));
            const auto size = head.at("bytes").get<std::size_t>();
            at += 4 + length + size;
            if (head.contains("picture")) {
                pictureBytes += size;
            } else {
                version = head.at("version").get<std::uint64_t>();
                break;
            }
        }
        answerBytes += bytes.size();
    }
    const double count = std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["answer bytes"] = static_cast<double>(answerBytes) / count;
    state.counters["ms to the picture"] = toPicture / count;
    state.counters["PNG bytes"] = static_cast<double>(pictureBytes) / count;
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
            for (const bool outside : {false, true}) {
                const std::string form = "/scale:" + std::to_string(scale) + (outside ? "/outside" : "");
                benchmark::RegisterBenchmark((name + "/one answer" + form).c_str(), oneAnswer, path, scale,
                                             outside)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
                benchmark::RegisterBenchmark((name + "/state, then picture" + form).c_str(), stateThenPicture,
                                             path, scale, outside)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
