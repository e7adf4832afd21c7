#include "module_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench_json.h"
#include "bench_module.h"
#include "isolated_run.h"
#include "module_child.h"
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
                  {"values", module.values() ? storeMessage(*module.values(), {shown.begin(), shown.end()})
                                             : json::array()},
                  {"hasValues", module.values() != nullptr}};
    return state;
}

// What the bench holds from the answers so far; only what differs from it
// goes again: the element rows that changed, the band of picture rows that
// changed.
struct Sent {
    json elements = json::array();
    int serial = -1;
    int width = -1, height = -1, x = 0, y = 0;
    std::vector<std::uint32_t> pixels;
};

void describeElements(const BenchModule& module, Sent& sent, json& state) {
    json rows = module.panel() ? elementsOf(*module.panel()) : json::array();
    if (rows.size() != sent.elements.size()) {
        state["elements"] = rows;
    } else {
        json changed = json::array();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] != sent.elements[i]) changed.push_back(json::array({i, rows[i]}));
        state["elementRows"] = std::move(changed);
    }
    sent.elements = std::move(rows);
}

// The rows [first, first + count) of the canvas that differ from what was
// sent, or all of them for a canvas of another size or place.
std::pair<int, int> changedRows(const host::Canvas& canvas, const Sent& sent) {
    const int width = canvas.width(), height = canvas.height();
    if (width != sent.width || height != sent.height || canvas.originX() != sent.x ||
        canvas.originY() != sent.y)
        return {0, height};
    const auto same = [&](int y) {
        return std::memcmp(canvas.row(y), sent.pixels.data() + static_cast<std::size_t>(y) * width,
                           static_cast<std::size_t>(width) * sizeof(std::uint32_t)) == 0;
    };
    int first = 0, end = height;
    while (first < end && same(first)) ++first;
    while (end > first && same(end - 1)) --end;
    return {first, end - first};
}

}  // namespace

int runModuleProcess() {
    // The bench ends this process; it goes with the bench, even one killed,
    // and leaves Ctrl-C in the terminal to the bench. The helpers its module
    // starts come back to it, not to the bench, while it lives.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1) return 0;
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    SharedTrace trace(moduleTraceFd);
    std::optional<BenchModule> module;
    std::optional<Scenario> scenario;
    Sent sent;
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
            sent = Sent();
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
                module->playFrames(*scenario, command.at("first").get<int>(), command.at("last").get<int>(),
                                   command.value("draw", true));
        } else {
            return 2;
        }
        // The picture goes first, so that the bench can pass it on while
        // this process describes the rest of the state.
        const host::Canvas* canvas = module->picture();
        const bool newPicture = canvas != nullptr && module->serial() != sent.serial;
        json picture = {{"pixels", newPicture}, {"serial", module->serial()}};
        std::pair<int, int> rows{0, 0};
        if (newPicture) {
            rows = changedRows(*canvas, sent);
            picture["picture"] = pictureOf(canvas);
            picture["rows"] = json::array({rows.first, rows.second});
        }
        if (!writeMessage(moduleSocketFd, picture)) return 0;
        if (newPicture) {
            const int width = canvas->width();
            if (width != sent.width || canvas->height() != sent.height) {
                sent.pixels.assign(static_cast<std::size_t>(width) * canvas->height(), 0);
                sent.width = width;
                sent.height = canvas->height();
            }
            sent.x = canvas->originX();
            sent.y = canvas->originY();
            for (int y = rows.first; y < rows.first + rows.second; ++y)
                std::memcpy(sent.pixels.data() + static_cast<std::size_t>(y) * width, canvas->row(y),
                            static_cast<std::size_t>(width) * sizeof(std::uint32_t));
            const std::uint32_t* band = sent.pixels.data() + static_cast<std::size_t>(rows.first) * width;
            if (!writeMessage(moduleSocketFd, band,
                              static_cast<std::size_t>(rows.second) * width * sizeof *band))
                return 0;
            sent.serial = module->serial();
        }
        json state = stateOf(*module, hit, given);
        describeElements(*module, sent, state);
        if (!writeMessage(moduleSocketFd, state)) return 0;
    }
    return 0;
}

}  // namespace gaugeview
