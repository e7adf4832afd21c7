/*
 * Runs gauge modules side by side and keeps a record from which their state can be rebuilt: the
 * values, the clicks, and the scenario with its frame. A new value goes into the record and to the
 * modules, and those that read it run a few frames to settle. Modules only run forward, so an
 * earlier frame means starting them again from the record. Seeking and playing both show their
 * frames through showFrame(). A kept state is text written by scenarioLine() and brought back by
 * applyLine(), which loads it, shows its last frame and closes it.
 */
#include "bench.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "described_view.h"
#include "wine_session.h"

namespace gaugeview {

namespace {

// 64 random bits in hexadecimal.
std::string randomIdentity() {
    std::random_device random;
    // Sixteen digits, eight for each 32-bit number with its leading zeros, and the closing null.
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return text;
}

}  // namespace

// The order matters: the start values are recorded before startAll() hands them to the modules,
// and the click lists are sized before anything indexes them by module.
Bench::Bench(const BenchSetup& setup) : identity_(randomIdentity()) {
    record_.outside = setup.outside;
    record_.scale = std::clamp(setup.scale, 1, largestBenchScale);
    for (const TokenValue& setting : setup.settings)
        record_.start[setting.target.token] = BenchValue{setting};
    record_.startAfresh();
    // Wine's server and services start before any module process: this
    // program is a subreaper from then on, and would adopt them. Without
    // Wine, each .gau's card says so.
    for (const std::string& path : setup.modules)
        if (isWindowsModule(path)) {
            // One attempt serves every Windows module, hence the break after it; a failure here
            // does not end the construction.
            try {
                sharedWineSession();
            } catch (const std::exception&) {
            }
            break;
        }
    for (const std::string& path : setup.modules)
        modules_.push_back(std::make_unique<IsolatedModule>(path, record_.outside, setup.process));
    record_.clicks.resize(modules_.size());
    startAll();
    if (!setup.keepFolder.empty()) {
        folder_.emplace(setup.keepFolder, setup.modules);
        KeptFolder::Found found = folder_->read(mostKeptStates);
        for (const std::string& warning : found.warnings)
            std::fprintf(stderr, "gaugeview: warning: %s\n", warning.c_str());
        record_.kept = std::move(found.states);
    }
}

namespace {

std::string noModule(std::size_t index, std::size_t count) {
    return "no module " + std::to_string(index) + ": the bench has " + std::to_string(count) + ", from 0";
}

void copyValue(const host::VariableStore& from, host::VariableStore& to, std::int32_t token, ValueKind kind) {
    switch (kind) {
        case ValueKind::number:
            to.setDouble(token, from.asDouble(token));
            break;
        case ValueKind::integer:
            to.setInteger(token, from.asInteger(token));
            break;
        case ValueKind::text:
            if (const char* text = from.asText(token))
                to.setText(token, text);
            else
                to.setNullText(token);
            break;
    }
}

// A token's value as a store holds it, to be set again.
BenchValue heldValue(const host::VariableStore& store, const TokenTarget& target) {
    const std::int32_t token = target.token;
    const char* text = target.kind == ValueKind::text ? store.asText(token) : nullptr;
    // The last field tells a null text from an empty one, which the stored string alone cannot do.
    return BenchValue{TokenValue{target, store.asDouble(token), store.asInteger(token), text ? text : ""},
                      target.kind == ValueKind::text && text == nullptr};
}

}  // namespace

IsolatedModule& Bench::module(std::size_t index) {
    if (index >= modules_.size())
        throw BenchError(BenchError::Reason::noSuchModule, noModule(index, modules_.size()));
    return *modules_[index];
}

const IsolatedModule& Bench::module(std::size_t index) const {
    if (index >= modules_.size())
        throw BenchError(BenchError::Reason::noSuchModule, noModule(index, modules_.size()));
    return *modules_[index];
}

void Bench::startAll() {
    // Each module in turn is closed and opened again; a file named twice
    // fails the second time, as it did at the first start.
    const auto values = record_.startingValues();
    for (auto& clicks : record_.clicks) clicks.clear();
    for (auto& module : modules_) {
        // With a scenario no frame is run yet: the callers set the recorded frame to -1, and
        // showFrame() then plays from frame 0.
        module->start(values);
        if (record_.scenario)
            module->beginScenario(*record_.scenario);
        else
            module->runFrames(settleFrames);
    }
}

std::vector<Control> Bench::controls() const {
    std::vector<TokenReader> readers;
    for (const auto& module : modules_) readers.push_back({module->name(), module->tokensRead()});
    return controlsFor(readers);
}

const host::VariableStore* Bench::storeFor(const Control& control) const { return storeFor(control.token); }

// Prefers the first running module that reads the token. Failing that, the first module with a
// store answers, whether or not it reads the token; null means that no module has a store.
const host::VariableStore* Bench::storeFor(std::int32_t token) const {
    for (const auto& module : modules_)
        if (module->running() && module->tokensRead().count(token)) return module->values();
    for (const auto& module : modules_)
        if (module->values()) return module->values();
    return nullptr;
}

ShownValue Bench::valueOf(const Control& control) const {
    const host::VariableStore* store = storeFor(control);
    return store ? shownValue(*store, control.token, control.kind) : ShownValue{};
}

void Bench::applyToModules(const BenchValue& value) {
    const std::int32_t token = value.value.target.token;
    // A module that does not read the token still gets the value, but runs no frames for it.
    for (auto& module : modules_) {
        module->apply(value);
        if (module->tokensRead().count(token)) module->runFrames(settleFrames);
    }
}

void Bench::set(const BenchValue& value) {
    ++version_;
    record_.set(value.value.target.token, {BenchRecord::Value::By::control, value});
    applyToModules(value);
}

// A token started at 5 and since set to 9 goes back to 5; one without a start value goes to 0 and
// an empty text. A token neither started nor written returns early and leaves the version as it
// was.
void Bench::reset(const TokenTarget& target) {
    const std::int32_t token = target.token;
    const bool started = record_.start.count(token) != 0;
    if (!started && !record_.values.count(token)) return;
    ++version_;
    record_.forget(token);
    // The start value, or what a store holds for a token never set.
    applyToModules(started ? record_.start.at(token) : BenchValue{TokenValue{target, 0.0, 0, ""}, false});
}

void Bench::resetAll() {
    // Collected first, since reset() changes the record that this loop walks. A scenario's write
    // is recorded without a value, so its target is worked out from the token.
    std::vector<TokenTarget> targets;
    for (const auto& [token, value] : record_.values)
        targets.push_back(value.value ? value.value->value.target : targetOf(token));
    for (const TokenTarget& target : targets) reset(target);
}

// Only a hit is recorded and followed by frames, so the recorded list holds no misses. module()
// checks the index before the click list is used with it.
bool Bench::click(std::size_t index, int x, int y) {
    ++version_;
    IsolatedModule& target = module(index);
    if (!target.running())
        throw BenchError(BenchError::Reason::stopped, target.name() + " is stopped: " + target.error());
    const bool hit = target.click(x, y);
    if (hit) {
        record_.clicks[index].emplace_back(x, y);
        target.runFrames(settleFrames);
    }
    return hit;
}

void Bench::setOutside(bool outside) {
    ++version_;
    record_.outside = outside;
    for (auto& module : modules_) module->setOutside(outside);
}

void Bench::restart(std::size_t index) {
    ++version_;
    IsolatedModule& target = module(index);
    target.start(record_.startingValues());
    record_.clicks[index].clear();
    // The module has to catch up with the others: while frame 40 is shown it plays 0 to 40, both
    // included.
    if (record_.scenario) {
        target.beginScenario(*record_.scenario);
        target.playFrames(*record_.scenario, 0, record_.frame);
    } else {
        target.runFrames(settleFrames);
    }
}

void Bench::checkPlayable(const Scenario& scenario) const {
    std::vector<std::string> loaded;
    // Each module is listed under both of its names, because a setting's gauge filter is matched
    // against either.
    for (const auto& module : modules_) {
        loaded.push_back(module->name());
        loaded.push_back(module->gaugeName());
    }
    checkGaugeFilters(scenario, loaded);
    if (scenario.frameCount() > longestPlayback)
        throw BenchError(BenchError::Reason::tooLong,
                         scenario.source + ": " + std::to_string(scenario.frameCount()) +
                             " frames; the bench plays at most " + std::to_string(longestPlayback) +
                             " (shorten it or lower its fps)");
}

void Bench::load(Scenario scenario) {
    checkPlayable(scenario);
    ++version_;
    // A line names the view and the scale it was seen in.
    if (scenario.outside) setOutside(*scenario.outside);
    if (scenario.scale) setScale(*scenario.scale);
    // A line shows the state it holds, which its last frame has; a flight
    // starts at its start.
    const bool line = !scenario.keys.empty() && scenario.keys.back().label == lineKeyFrame;
    // Moved only now, after the view, the scale and the key frames have been read from it.
    record_.scenario = std::move(scenario);
    // No frame has been played yet; showFrame() continues at the frame after the recorded one, so
    // -1 makes it begin at 0.
    record_.frame = -1;
    startAll();
    seek(line ? record_.scenario->frameCount() - 1 : 0);
}

void Bench::close() {
    ++version_;
    record_.playing.reset();
    // What the scenario wrote becomes the bench's own, as the modules hold
    // it, and its clicks the modules' own: a restart or a reload brings
    // them back once no scenario plays them again.
    for (auto& [token, value] : record_.values) {
        // An entry that has a value needs nothing; one without is a scenario's write, noted by
        // token only, and takes what a module holds now.
        if (value.value) continue;
        if (const host::VariableStore* store = storeFor(token))
            value.value = heldValue(*store, TokenTarget{token, kindOfToken(token), nullptr});
    }
    // What is still empty had no store to be read from. The token leaves both containers, so that
    // the order names nothing without a value.
    std::erase_if(record_.values, [](const auto& entry) { return !entry.second.value; });
    std::erase_if(record_.order, [&](std::int32_t token) { return !record_.values.count(token); });
    for (std::size_t i = 0; i < modules_.size(); ++i) record_.clicks[i] = modules_[i]->clicks();
    record_.scenario.reset();
    record_.frame = -1;
    for (auto& module : modules_) {
        module->endScenario();
        module->runFrames(settleFrames);
    }
}

// The scenario writes, at every frame, each token it has set by then.
void Bench::noteScenarioWrites() {
    const Scenario& scenario = *record_.scenario;
    const double time = scenario.frameTime(record_.frame);
    for (const ScenarioSetting& setting : scenario.settings) {
        // The small allowance lets a setting due exactly at this frame count as reached when
        // rounding puts the frame's time a hair below it.
        if (setting.time > time + 1e-9) continue;
        const std::int32_t token = setting.value.target.token;
        const auto known = record_.values.find(token);
        // Already noted, and not set by a control since, so the earlier entry stays. A token that
        // a control set is taken over by the scenario here.
        if (known != record_.values.end() && known->second.by == BenchRecord::Value::By::scenario) continue;
        // One matching module is enough, as the record is by token and not by module.
        for (const auto& module : modules_)
            if (filterMatches(setting.gauge, module->name(), module->gaugeName())) {
                record_.set(token, {BenchRecord::Value::By::scenario, std::nullopt, record_.frame});
                break;
            }
    }
}

// Ends playing, which showFrame() does not, so the clock does not carry the bench on from a frame
// that was asked for.
void Bench::seek(int frame) {
    record_.playing.reset();
    showFrame(frame);
}

void Bench::showFrame(int frame) {
    ++version_;
    if (!record_.scenario) throw BenchError(BenchError::Reason::noScenario, "no scenario is loaded");
    const Scenario& scenario = *record_.scenario;
    frame = std::clamp(frame, 0, scenario.frameCount() - 1);
    if (frame == record_.frame) return;
    // From frame 10, showing 14 runs 11 to 14. Showing 4 starts every module afresh, which also
    // empties the recorded clicks, and runs 0 to 4.
    if (frame < record_.frame) {
        startAll();
        record_.frame = -1;
    }
    for (auto& module : modules_) module->playFrames(scenario, record_.frame + 1, frame);
    record_.frame = frame;
    noteScenarioWrites();
}

void Bench::reload(std::size_t index) {
    // Copied before restart(), which empties the list.
    std::vector<std::pair<int, int>> clicks = record_.clicks.at(index);
    restart(index);
    IsolatedModule& target = module(index);
    // All in one command, one after another as the scenario line plays
    // them, and then the frames that settle them.
    const std::vector<std::pair<int, int>> hits = target.running() && !clicks.empty()
                                                      ? target.replay(clicks, settleFrames)
                                                      : std::vector<std::pair<int, int>>{};
    // Asked again, because the module may have stopped during the replay. If two of three clicks
    // still hit, those two are recorded and noteReloaded() gets 2; the miss is forgotten.
    if (target.running()) {
        record_.clicks[index].insert(record_.clicks[index].end(), hits.begin(), hits.end());
        target.noteReloaded(static_cast<int>(hits.size()));
        return;
    }
    // A build that does not load, or fails while they are played, leaves
    // them for the next one.
    record_.clicks[index] = std::move(clicks);
    target.noteReloaded(0);
}

std::string Bench::scenarioLine() const {
    std::vector<LineToken> tokens;
    // Each value as the module that reads it holds it.
    host::VariableStore values;
    // The values are gathered into one store because different controls may be answered by
    // different modules.
    for (const Control& control : controls()) {
        tokens.push_back({control.name, control.token, control.kind});
        if (const host::VariableStore* store = storeFor(control))
            copyValue(*store, values, control.token, control.kind);
    }
    // The view and the scale the pictures are seen in, then the values.
    std::string line = std::string("outside ") + (record_.outside ? "on" : "off") + "\nscale " +
                       std::to_string(record_.scale) + "\n" + gaugeview::scenarioLine(tokens, values);
    // Then each module's own state, as the clicks that made it since its
    // load; for one stopped, those kept for its next good build.
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        const IsolatedModule& module = *modules_[i];
        const auto& clicks = module.running() ? module.clicks() : record_.clicks[i];
        if (clicks.empty()) continue;
        const std::string name = module.name();
        // A blank, # or = would break up the gauge= word, so such a module goes out as a comment
        // line: its clicks are counted there but not brought back.
        if (name.empty() || name.find_first_of(" \t#=") != std::string::npos) {
            line += "\n# a scenario cannot name the module " + name + " for its " +
                    std::to_string(clicks.size()) + " clicks";
            continue;
        }
        line += "\n0 gauge=" + name;
        for (const auto& [x, y] : clicks) line += " click=" + std::to_string(x) + "," + std::to_string(y);
    }
    // The frames after which the bench shows a change, at the default rate.
    line += '\n';
    line += formatNumber(settleFrames / Scenario().fps);
    line += " key=";
    line += lineKeyFrame;
    return line;
}

const KeptState& Bench::keep(const std::string& name) {
    if (name.empty() || name.size() > longestStateName || name.find_first_of("\r\n") != std::string::npos)
        throw BenchError(
            BenchError::Reason::badStateName,
            "a state's name has 1 to " + std::to_string(longestStateName) + " bytes on one line");
    // Completed before the list is touched, so a failure while the line or a picture is made
    // leaves the kept states as they were.
    KeptState state{name, scenarioLine(), {}};
    // A module without a picture leaves an empty place, which keeps pictures and modules at the
    // same indexes.
    for (const auto& module : modules_)
        state.pictures.push_back(module->picture() ? std::optional(module->picture()->copy()) : std::nullopt);
    auto& kept = record_.kept;
    // The same name goes first, so renewing one of 32 states leaves 31 and drops no other. A new
    // name at 32 pushes out the front of the list, and the new state always joins at the back.
    std::erase_if(kept, [&](const KeptState& other) { return other.name == name; });
    std::optional<std::string> dropped;
    if (kept.size() >= mostKeptStates) {
        dropped = kept.front().name;
        kept.erase(kept.begin());
    }
    kept.push_back(std::move(state));
    ++version_;
    if (folder_) {
        try {
            if (dropped) folder_->remove(*dropped);
            folder_->write(kept.back());
        } catch (const std::exception& error) {
            throw BenchError(
                BenchError::Reason::notWritten,
                std::string("kept for as long as the bench runs, but not in the folder: ") + error.what());
        }
    }
    // This refers into the list, so it holds only until the next keep() moves the entries.
    return kept.back();
}

const KeptState& Bench::keptState(const std::string& name) const {
    for (const KeptState& state : record_.kept)
        if (state.name == name) return state;
    throw BenchError(BenchError::Reason::noSuchState, "no state is kept as \"" + name + "\"");
}

void Bench::restore(const std::string& name) { applyLine(keptState(name).line, "the state " + name); }

void Bench::applyLine(const std::string& text, const std::string& source) {
    Scenario scenario = parseScenario(text, source);
    // A line refused changes nothing: checked before the values go.
    checkPlayable(scenario);
    // From the start values, as a fresh bench would open the line.
    record_.startAfresh();
    load(std::move(scenario));
    // For a text that does not end in the key frame "bench", load() has stopped at frame 0 and the
    // rest is played here. For one that does, the last frame is already shown and nothing runs.
    seek(record_.scenario->frameCount() - 1);
    // Has to follow the last frame, since it takes over the values and clicks as the modules hold
    // them at that moment.
    close();
}

void Bench::play(std::chrono::steady_clock::time_point now) {
    if (!record_.scenario) throw BenchError(BenchError::Reason::noScenario, "no scenario is loaded");
    ++version_;
    // From the start again once the flight has ended.
    if (record_.frame >= record_.scenario->frameCount() - 1) showFrame(0);
    // Set after any rewind, so that the frame counted from is the one now shown.
    record_.playing = BenchRecord::Playing{now, record_.frame};
}

void Bench::pause() {
    if (!record_.playing) return;
    ++version_;
    record_.playing.reset();
}

void Bench::advance(std::chrono::steady_clock::time_point now) {
    if (!record_.playing || !record_.scenario) return;
    const auto& playing = *record_.playing;
    const double seconds = std::chrono::duration<double>(now - playing.since).count();
    const int last = record_.scenario->frameCount() - 1;
    // The frame follows from the time since playing began, not from the number of calls: from
    // frame 10 at 20 frames a second, 0.26 s gives 10 + 5 = 15. After a late call showFrame()
    // still runs the frames in between, and the flight stops at the last frame.
    const int reached = std::min(last, playing.fromFrame + static_cast<int>(seconds * record_.scenario->fps));
    if (reached != record_.frame) showFrame(reached);
    if (reached == last) pause();
}

std::optional<std::chrono::steady_clock::time_point> Bench::nextFrameDue() const {
    if (!record_.playing || !record_.scenario) return std::nullopt;
    // Counted from when playing began, so delays do not add up: begun at frame 10 and showing 15
    // at 20 frames a second, the next is due 6 / 20 = 0.3 s after the beginning.
    const auto frames = record_.frame - record_.playing->fromFrame + 1;
    return record_.playing->since + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(frames / record_.scenario->fps));
}

// Only recorded: no module is told and no frame is run. A scale of 0 becomes 1, and 12 becomes 8.
void Bench::setScale(int scale) {
    ++version_;
    record_.scale = std::clamp(scale, 1, largestBenchScale);
}

}  // namespace gaugeview
