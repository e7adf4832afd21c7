#include "bench_gif.h"

#include <cmath>

#include "bench_requests.h"
#include "bench_values.h"

namespace gaugeview {
namespace {

// A start value as --set takes it, by token number: the number, whole
// number or text the token holds, no unit to convert. None for no text at
// all, which the command line cannot give.
std::optional<std::string> settingOf(const BenchValue& value) {
    if (value.noText) return std::nullopt;
    const std::string token = std::to_string(value.value.target.token);
    switch (value.value.target.kind) {
        case ValueKind::number:
            return token + "=" + formatNumber(value.value.number);
        case ValueKind::integer:
            return token + "=" + std::to_string(value.value.integer);
        case ValueKind::text:
            return token + "=" + value.value.text;
    }
    return std::nullopt;
}

}  // namespace

GifOrder gifOrderOf(const Bench& bench, std::size_t module, int scale) {
    const auto& scenario = bench.scenario();
    if (!scenario) throw RequestError(409, "no flight is loaded: load one, then make its GIF");
    const IsolatedModule& chosen = bench.module(module);
    GifOrder order;
    order.program = chosen.processSettings().program;
    order.timeLimit = chosen.processSettings().timeLimit;
    order.module = chosen.path();
    order.name = chosen.name();
    order.scenarioText = scenario->text;
    if (scenario->fps == std::round(scenario->fps) && scenario->fps >= 1 && scenario->fps <= 50)
        order.fps = static_cast<int>(scenario->fps);
    order.scale = scale;
    order.outside = bench.outside();
    for (const BenchValue& value : bench.startingValues())
        if (const auto setting = settingOf(value)) order.settings.push_back(*setting);
    return order;
}

nlohmann::json gifProgressJson(const GifProgress& progress) {
    return {{"stage", stageName(progress.stage)},
            {"order", progress.order},
            {"module", progress.name},
            {"done", progress.done},
            {"total", progress.total},
            {"error", progress.error}};
}

}  // namespace gaugeview
