/*
 * Keeps a build record and one latest event for each module, under the module's index in the
 * bench, and turns them into JSON. Builds are reported by calls: buildPlanned must come first,
 * because buildStarted and buildEnded do nothing for a module without a record. Reloads and faults
 * are found by observe, which compares each module with what it saw the time before. Both ways end
 * in tell, which overwrites the module's event, so the one told last is shown.
 */
#include "bench_news.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace gaugeview {
namespace {

using nlohmann::json;

std::string placeOf(const BuildError& error) {
    std::string place = error.file;
    if (!place.empty() && error.line > 0) {
        place += ':';
        place += std::to_string(error.line);
    }
    return place;
}

std::string errorText(const BuildError& error) {
    std::string text = placeOf(error);
    if (!text.empty()) text.append(": ");
    text.append(error.message);
    return text;
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

std::string errorsText(std::size_t count) {
    return count == 1 ? "1 error" : std::to_string(count) + " errors";
}

}  // namespace

BenchNews::BenchNews(const Bench& bench)
    : builds_(bench.moduleCount()), seen_(bench.moduleCount()), events_(bench.moduleCount()) {
    for (std::size_t i = 0; i < bench.moduleCount(); ++i) names_.push_back(bench.module(i).name());
}

// The serial runs across all modules, so it orders events that share a millisecond or straddle a
// change of the system clock.
void BenchNews::tell(std::size_t module, const char* kind, std::string text, bool failed) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    events_.at(module) = Event{kind, std::move(text), failed,
                               std::chrono::duration_cast<std::chrono::milliseconds>(now).count(), ++serial_};
}

// Planning again replaces the whole record: the count of builds begun, the last result and its log
// go with it.
void BenchNews::buildPlanned(std::size_t module, const std::string& command,
                             const std::vector<std::string>& watched) {
    builds_.at(module) = Build{command, watched, false, 0, std::nullopt};
}

void BenchNews::buildNotPlanned(std::size_t module) { builds_.at(module).reset(); }

void BenchNews::buildStarted(std::size_t module) {
    auto& build = builds_.at(module);
    if (!build) return;
    build->building = true;
    ++build->started;
    tell(module, "building", "building: " + build->command, false);
}

// A failed outcome with errorCount above 0 must bring at least one entry in `errors`, because the
// first is quoted in the event.
void BenchNews::buildEnded(std::size_t module, BuildOutcome outcome) {
    auto& build = builds_.at(module);
    if (!build) return;
    build->building = false;
    if (outcome.succeeded)
        tell(module, "built", "built in " + secondsText(outcome.seconds), false);
    else if (outcome.errorCount > 0)
        tell(module, "buildFailed",
             "build failed with " + errorsText(outcome.errorCount) +
                 "; the first: " + errorText(outcome.errors.front()),
             true);
    else
        tell(module, "buildFailed", "build failed (" + outcome.failure + ")", true);
    // The move comes last because the event texts above are read from `outcome`.
    build->last = std::move(outcome);
}

// The reload count is compared before the error, so a reload that also changes the error makes one
// event, not two.
void BenchNews::observe(const Bench& bench) {
    for (std::size_t i = 0; i < bench.moduleCount() && i < seen_.size(); ++i) {
        const IsolatedModule& module = bench.module(i);
        Seen& seen = seen_[i];
        const Seen now{true, module.reloads(), module.error()};
        // The first look has nothing to compare with: it reports a module that already has an
        // error and otherwise only records the state.
        if (!seen.known) {
            if (!now.error.empty()) tell(i, "doesNotLoad", "does not load: " + now.error, true);
        } else if (now.reloads != seen.reloads) {
            const int clicks = module.reloadClicks();
            if (!now.error.empty())
                tell(i, "doesNotLoad", "reloaded; it does not load: " + now.error, true);
            else if (clicks > 0)
                tell(i, "reloaded",
                     "reloaded, " +
                         (clicks == 1 ? std::string("1 click") : std::to_string(clicks) + " clicks") +
                         " played again",
                     false);
            else
                tell(i, "reloaded", "reloaded", false);
        } else if (now.error != seen.error) {
            // The error changed without a reload: emptied means the module runs again, while a new
            // error, even in place of another, is told as a stop.
            if (now.error.empty())
                tell(i, "loaded", "loaded afresh", false);
            else
                tell(i, "stopped", "stopped: " + now.error, true);
        }
        seen = now;
    }
}

json BenchNews::buildOf(std::size_t module) const {
    if (module >= builds_.size() || !builds_[module]) return nullptr;
    const Build& build = *builds_[module];
    json state = {{"command", build.command},
                  {"watching", build.watched},
                  {"building", build.building},
                  {"started", build.started},
                  {"result", nullptr}};
    // The result stays null until a build has ended. During a later build the previous result is
    // still given, beside "building" as true.
    if (build.last) {
        const BuildOutcome& last = *build.last;
        json errors = json::array();
        // Only the list is cut: with 35 entries the page gets the first 20, while "errorCount" is
        // passed on as the outcome gave it.
        for (std::size_t i = 0; i < last.errors.size() && i < errorsShown; ++i) {
            const BuildError& error = last.errors[i];
            errors.push_back({{"file", error.file.empty() ? json(nullptr) : json(error.file)},
                              {"line", error.line > 0 ? json(error.line) : json(nullptr)},
                              {"column", error.column > 0 ? json(error.column) : json(nullptr)},
                              {"message", error.message}});
        }
        state["result"] = {{"succeeded", last.succeeded},
                           {"failure", last.succeeded ? json(nullptr) : json(last.failure)},
                           {"errorCount", last.errorCount},
                           {"errors", errors},
                           {"seconds", std::round(last.seconds * 10) / 10},
                           {"logBytes", last.logBytes}};
    }
    return state;
}

// Modules without an event are left out, so a place in this list is not the module's index; each
// entry carries that itself.
json BenchNews::events() const {
    json list = json::array();
    for (std::size_t i = 0; i < events_.size(); ++i) {
        if (!events_[i]) continue;
        const Event& event = *events_[i];
        list.push_back({{"module", i},
                        {"name", names_[i]},
                        {"kind", event.kind},
                        {"text", event.text},
                        {"failed", event.failed},
                        {"at", event.at},
                        {"serial", event.serial}});
    }
    return list;
}

// The pointer leads into the build record, so use or copy the text before the next buildPlanned,
// buildNotPlanned or buildEnded for that module.
const std::string* BenchNews::buildLog(std::size_t module) const {
    if (module >= builds_.size() || !builds_[module] || !builds_[module]->last) return nullptr;
    return &builds_[module]->last->log;
}

}  // namespace gaugeview
