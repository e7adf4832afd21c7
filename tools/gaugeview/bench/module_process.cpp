#include "module_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench_json.h"
#include "bench_module.h"
#include "isolated_run.h"
#include "module_messages.h"

namespace gaugeview {
namespace {

using nlohmann::json;

// `given`: the tokens the bench has set, which the bench shows as the
// module's store holds them, whether the module reads them or not.
json stateOf(const BenchModule& module, bool hit, const std::set<std::int32_t>& given) {
    std::set<std::int32_t> shown = given;
    shown.insert(module.tokensRead().begin(), module.tokensRead().end());
    const std::vector<std::int32_t> tokens(module.tokensRead().begin(), module.tokensRead().end());
    json state = {{"gauge", module.gaugeName()},
                  {"error", module.error()},
                  {"running", module.running()},
                  {"serial", module.serial()},
                  {"tokensRead", tokens},
                  {"warnings", warningsOf(module.warnings())},
                  {"hit", hit},
                  {"clicks", module.clicks()},
                  {"mouseAreas", module.panel() ? mouseAreasOf(*module.panel()) : json::array()},
                  {"elements", module.panel() ? elementsOf(*module.panel()) : json::array()},
                  {"values", module.values() ? storeMessage(*module.values(), {shown.begin(), shown.end()})
                                             : json::array()},
                  {"hasValues", module.values() != nullptr},
                  {"picture", pictureOf(module.picture())}};
    return state;
}

}  // namespace

int runModuleProcess() {
    // The bench ends this process; it goes with the bench, even one killed,
    // and leaves Ctrl-C in the terminal to the bench.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1) return 0;
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    SharedTrace trace(moduleTraceFd);
    std::optional<BenchModule> module;
    std::optional<Scenario> scenario;
    int sentSerial = -1;
    std::set<std::int32_t> given;
    std::vector<std::uint8_t> bytes;
    while (readMessage(moduleSocketFd, bytes)) {
        const json command = messageFrom(bytes);
        const std::string op = command.at("op");
        bool hit = false;
        // Values the bench set since its last command, before this one.
        if (command.contains("values") && module && op != "start")
            for (const json& value : command.at("values")) {
                const BenchValue given_value = valueFromMessage(value);
                given.insert(given_value.value.target.token);
                module->apply(given_value);
            }
        if (op == "start") {
            module.emplace(command.at("path").get<std::string>(), command.at("outside").get<bool>(), &*trace);
            std::vector<BenchValue> values;
            for (const json& value : command.at("values")) values.push_back(valueFromMessage(value));
            given.clear();
            for (const BenchValue& value : values) given.insert(value.value.target.token);
            module->start(values);
        } else if (!module) {
            return 2;
        } else if (op == "values") {
        } else if (op == "frames") {
            module->runFrames(command.at("count").get<int>());
        } else if (op == "click") {
            hit = module->click(command.at("x").get<int>(), command.at("y").get<int>());
        } else if (op == "outside") {
            module->setOutside(command.at("outside").get<bool>());
        } else if (op == "begin") {
            scenario = parseScenario(bytesFromMessage(command.at("text").get<std::string>()),
                                     bytesFromMessage(command.at("source").get<std::string>()));
            scenario->fps = command.at("fps").get<double>();
            module->beginScenario(*scenario);
        } else if (op == "end") {
            scenario.reset();
            module->endScenario();
        } else if (op == "play") {
            if (scenario)
                module->playFrames(*scenario, command.at("first").get<int>(), command.at("last").get<int>());
        } else {
            return 2;
        }
        json state = stateOf(*module, hit, given);
        const host::Canvas* canvas = module->picture();
        const bool newPicture = canvas != nullptr && module->serial() != sentSerial;
        state["pixels"] = newPicture;
        if (!writeMessage(moduleSocketFd, state)) return 0;
        if (newPicture) {
            std::vector<std::uint32_t> pixels;
            pixels.reserve(static_cast<std::size_t>(canvas->width()) * canvas->height());
            for (int y = 0; y < canvas->height(); ++y)
                pixels.insert(pixels.end(), canvas->row(y), canvas->row(y) + canvas->width());
            if (!writeMessage(moduleSocketFd, pixels.data(), pixels.size() * sizeof pixels[0])) return 0;
            sentSerial = module->serial();
        }
    }
    return 0;
}

}  // namespace gaugeview
