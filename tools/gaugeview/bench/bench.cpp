/*
 * Runs several gauge modules side by side on shared values, set by hand or by a scenario. Hand-set
 * values stay in given_ and go to a module again whenever it starts; scenarioWrote_ and
 * setSinceScenario_ tell which tokens a scenario wrote and which were set by hand afterwards.
 * frame_ is the last scenario frame shown, or -1 before the first. play() only notes a time and a
 * frame, so its caller must keep calling advance(). A kept state is a scenario text with pictures,
 * restored by playing that text to its end and closing it.
 */
#include "bench.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace gaugeview {

namespace {

// 64 random bits in hexadecimal.
std::string randomIdentity() {
    std::random_device random;
    // Two numbers of eight digits each, and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return text;
}

}  // namespace

// Settings are taken in before the modules start, because startAll() hands them over. startValues_
// keeps its own copy, so that reset() can return to it after given_ has changed.
Bench::Bench(const BenchSetup& setup)
    : outside_(setup.outside),
      scale_(std::clamp(setup.scale, 1, largestBenchScale)),
      identity_(randomIdentity()) {
    for (const TokenValue& setting : setup.settings) {
        const BenchValue value{setting};
        // A token named twice keeps its first place but takes its last value: 65=1, 66=2, 65=3
        // gives the order 65, 66 with 65 at 3.
        if (!given_.count(setting.target.token)) givenOrder_.push_back(setting.target.token);
        given_[setting.target.token] = value;
        startValues_[setting.target.token] = value;
    }
    for (const std::string& path : setup.modules)
        modules_.push_back(std::make_unique<IsolatedModule>(path, outside_, setup.process));
    // One click list for each module, under the same index. They must exist before startAll()
    // clears them and before click() adds to them.
    pageClicks_.resize(modules_.size());
    startAll();
}

namespace {

std::string noModule(std::size_t index, std::size_t count) {
    return "no module " + std::to_string(index) + ": the bench has " + std::to_string(count) + ", from 0";
}

// A text that is null stays null in the copy and does not turn into an empty one.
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

std::vector<BenchValue> Bench::givenValues() const {
    std::vector<BenchValue> values;
    for (const std::int32_t token : givenOrder_) values.push_back(given_.at(token));
    return values;
}

// Leaves frame_ as it is. With a scenario loaded no frame runs here, so the callers set frame_ to
// -1 and then play from frame 0.
void Bench::startAll() {
    // Each module in turn is closed and opened again; a file named twice
    // fails the second time, as it did at the first start.
    const auto values = givenValues();
    for (auto& clicks : pageClicks_) clicks.clear();
    for (auto& module : modules_) {
        module->start(values);
        if (scenario_)
            module->beginScenario(*scenario_);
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

// Prefers a running module that reads the token, the first in bench order. Failing that it takes
// the first module that has a store at all, and returns null when none has, which callers must
// check.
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

// A value in given_ counts unless a scenario has written the token and no set() has followed. A
// token without an entry in setSinceScenario_ was never written by a scenario.
bool Bench::given(std::int32_t token) const {
    if (!given_.count(token)) return false;
    const auto since = setSinceScenario_.find(token);
    return since == setSinceScenario_.end() || since->second;
}

// The value goes to each module, but only those that read the token run frames to show it. Marking
// the token as set since the scenario's write makes close() keep this value instead of the
// scenario's.
void Bench::set(const BenchValue& value) {
    ++version_;
    const std::int32_t token = value.value.target.token;
    if (scenarioWrote_.count(token)) setSinceScenario_[token] = true;
    if (!given_.count(token)) givenOrder_.push_back(token);
    given_[token] = value;
    for (auto& module : modules_) {
        module->apply(value);
        if (module->tokensRead().count(token)) module->runFrames(settleFrames);
    }
}

// A token with a start value goes back to it through set() and so stays given. Any other token is
// forgotten altogether, and one that neither the user nor a scenario wrote returns before version_
// rises.
void Bench::reset(const TokenTarget& target) {
    const std::int32_t token = target.token;
    if (const auto start = startValues_.find(token); start != startValues_.end()) return set(start->second);
    if (!given_.count(token) && !scenarioWrote_.count(token)) return;
    ++version_;
    given_.erase(token);
    scenarioWrote_.erase(token);
    setSinceScenario_.erase(token);
    givenOrder_.erase(std::remove(givenOrder_.begin(), givenOrder_.end(), token), givenOrder_.end());
    // What a store holds for a token never set.
    BenchValue none{TokenValue{target, 0.0, 0, ""}, false};
    for (auto& module : modules_) {
        module->apply(none);
        if (module->tokensRead().count(token)) module->runFrames(settleFrames);
    }
}

void Bench::resetAll() {
    // Collected in a map of its own because reset() erases from scenarioWrote_, given_ and
    // givenOrder_, which must not happen while they are walked. A token in both sources is reset
    // once, with the scenario's target.
    std::map<std::int32_t, TokenTarget> written = scenarioWrote_;
    for (const std::int32_t token : givenOrder_) written.emplace(token, given_.at(token).value.target);
    for (const auto& [token, target] : written) reset(target);
    // Tokens with a start value were reset through set(), which leaves their marks in place, so
    // the marks are cleared here.
    scenarioWrote_.clear();
    setSinceScenario_.clear();
}

bool Bench::click(std::size_t index, int x, int y) {
    ++version_;
    IsolatedModule& target = module(index);
    if (!target.running())
        throw BenchError(BenchError::Reason::stopped, target.name() + " is stopped: " + target.error());
    // Only a click that was taken is recorded and followed by frames. A miss leaves nothing for
    // reload() to repeat.
    const bool hit = target.click(x, y);
    if (hit) {
        pageClicks_[index].emplace_back(x, y);
        target.runFrames(settleFrames);
    }
    return hit;
}

void Bench::setOutside(bool outside) {
    ++version_;
    outside_ = outside;
    for (auto& module : modules_) module->setOutside(outside);
}

// Starts one module with the values given so far and drops its recorded clicks. Under a scenario
// it then plays frames 0 to frame_, so that it stands at the same frame as the others: at frame_
// 40 it plays 41 frames.
void Bench::restart(std::size_t index) {
    ++version_;
    IsolatedModule& target = module(index);
    target.start(givenValues());
    pageClicks_[index].clear();
    if (scenario_) {
        target.beginScenario(*scenario_);
        target.playFrames(*scenario_, 0, frame_);
    } else {
        target.runFrames(settleFrames);
    }
}

void Bench::load(Scenario scenario) {
    // Filters may name a module by its file's name or by its gauge's, so both go into the list
    // they are checked against.
    std::vector<std::string> loaded;
    for (const auto& module : modules_) {
        loaded.push_back(module->name());
        loaded.push_back(module->gaugeName());
    }
    checkGaugeFilters(scenario, loaded);
    ++version_;
    // Refused before scenario_ is replaced, so the current scenario and its frame stay in place.
    if (scenario.frameCount() > longestPlayback)
        throw BenchError(BenchError::Reason::tooLong,
                         scenario.source + ": " + std::to_string(scenario.frameCount()) +
                             " frames; the bench plays at most " + std::to_string(longestPlayback) +
                             " (shorten it or lower its fps)");
    scenario_ = std::move(scenario);
    // With -1, seek(0) sees a new frame and plays frame 0; had frame_ been 0 already, showFrame()
    // would return without playing it.
    frame_ = -1;
    startAll();
    seek(0);
}

void Bench::close() {
    ++version_;
    playing_.reset();
    // What the scenario wrote becomes the bench's own, as the modules hold
    // it, and its clicks the modules' own: a restart or a reload brings
    // them back once no scenario plays them again.
    for (const auto& [token, target] : scenarioWrote_) {
        // The value set by hand after the scenario's write is already in given_.
        if (setSinceScenario_[token]) continue;
        const host::VariableStore* store = storeFor(token);
        if (store == nullptr) continue;
        if (!given_.count(token)) givenOrder_.push_back(token);
        given_[token] = heldValue(*store, TokenTarget{token, target.kind, nullptr});
    }
    // Stores and clicks are read while the modules still stand at the scenario's last shown frame,
    // before the frames run below.
    for (std::size_t i = 0; i < modules_.size(); ++i) pageClicks_[i] = modules_[i]->clicks();
    scenario_.reset();
    frame_ = -1;
    for (auto& module : modules_) {
        module->endScenario();
        module->runFrames(settleFrames);
    }
}

// Records which tokens the scenario has written up to frame_. It needs a loaded scenario and a
// frame_ already moved to the frame just played.
void Bench::noteScenarioWrites() {
    const double time = scenario_->frameTime(frame_);
    for (const ScenarioSetting& setting : scenario_->settings) {
        // The margin lets a setting count on its own frame even if rounding puts the frame's time
        // a hair below it. Later settings are skipped, not taken as the end, so their order does
        // not matter.
        if (setting.time > time + 1e-9) continue;
        const std::int32_t token = setting.value.target.token;
        if (scenarioWrote_.count(token) && !setSinceScenario_[token]) continue;
        // A setting whose filter matches no module on the bench reached none of them, so its token
        // is not marked.
        for (const auto& module : modules_)
            if (filterMatches(setting.gauge, module->name(), module->gaugeName())) {
                scenarioWrote_[token] = setting.value.target;
                setSinceScenario_[token] = false;
                break;
            }
    }
}

// Moving by hand ends playback; play() and advance() call showFrame() directly, which leaves it
// running.
void Bench::seek(int frame) {
    playing_.reset();
    showFrame(frame);
}

void Bench::showFrame(int frame) {
    ++version_;
    if (!scenario_) throw BenchError(BenchError::Reason::noScenario, "no scenario is loaded");
    frame = std::clamp(frame, 0, scenario_->frameCount() - 1);
    if (frame == frame_) return;
    // Modules only play forward, so an earlier frame means starting over. From frame 40 to 10 all
    // modules restart and play 0 to 10; from 10 to 40 they play 11 to 40. Starting over also
    // clears the clicks in pageClicks_.
    if (frame < frame_) {
        startAll();
        frame_ = -1;
    }
    for (auto& module : modules_) module->playFrames(*scenario_, frame_ + 1, frame);
    frame_ = frame;
    noteScenarioWrites();
}

void Bench::reload(std::size_t index) {
    // A copy, because restart() clears the list. Clicks that the module takes again are recorded
    // anew, and those it no longer takes drop out.
    const std::vector<std::pair<int, int>> clicks = pageClicks_.at(index);
    restart(index);
    IsolatedModule& target = module(index);
    int replayed = 0;
    for (const auto& [x, y] : clicks)
        if (target.click(x, y)) {
            pageClicks_[index].emplace_back(x, y);
            ++replayed;
        }
    if (replayed > 0) target.runFrames(settleFrames);
    target.noteReloaded(replayed);
}

std::string Bench::scenarioLine() const {
    std::vector<LineToken> tokens;
    // Each value as the module that reads it holds it.
    host::VariableStore values;
    for (const Control& control : controls()) {
        tokens.push_back({control.name, control.token, control.kind});
        if (const host::VariableStore* store = storeFor(control))
            copyValue(*store, values, control.token, control.kind);
    }
    std::string line = gaugeview::scenarioLine(tokens, values);
    // Then each module's own state, as the clicks that made it since its load.
    for (const auto& module : modules_) {
        if (module->clicks().empty()) continue;
        const std::string name = module->name();
        // A blank, a tab, # or = in the name would break up the gauge= entry, so such a module
        // gets a comment line with its number of clicks instead.
        if (name.empty() || name.find_first_of(" \t#=") != std::string::npos) {
            line += "\n# a scenario cannot name the module " + name + " for its " +
                    std::to_string(module->clicks().size()) + " clicks";
            continue;
        }
        line += "\n0 gauge=" + name;
        for (const auto& [x, y] : module->clicks())
            line += " click=" + std::to_string(x) + "," + std::to_string(y);
    }
    // The frames after which the bench shows a change, at the default rate.
    line += '\n';
    line += formatNumber(settleFrames / Scenario().fps);
    line += " key=bench";
    return line;
}

const KeptState& Bench::keep(const std::string& name) {
    if (name.empty() || name.size() > longestStateName || name.find_first_of("\r\n") != std::string::npos)
        throw BenchError(
            BenchError::Reason::badStateName,
            "a state's name has 1 to " + std::to_string(longestStateName) + " bytes on one line");
    // Built in full before kept_ is touched, so an exception while writing the line or copying a
    // picture loses no kept state. Pictures follow the order of modules_, with an empty entry for
    // a module that has none.
    KeptState state{name, scenarioLine(), {}};
    for (const auto& module : modules_)
        state.pictures.push_back(module->picture() ? std::optional(module->picture()->copy()) : std::nullopt);
    // The namesake goes before the count is checked, so keeping a state again in a full list
    // pushes out no other. The new one joins at the end, and the front is the one kept longest
    // ago.
    std::erase_if(kept_, [&](const KeptState& other) { return other.name == name; });
    if (kept_.size() >= mostKeptStates) kept_.erase(kept_.begin());
    kept_.push_back(std::move(state));
    ++version_;
    // Count on this reference only until the next keep(), which may erase or move the entries.
    return kept_.back();
}

const KeptState& Bench::keptState(const std::string& name) const {
    for (const KeptState& state : kept_)
        if (state.name == name) return state;
    throw BenchError(BenchError::Reason::noSuchState, "no state is kept as \"" + name + "\"");
}

void Bench::restore(const std::string& name) { applyLine(keptState(name).line, "the state " + name); }

void Bench::applyLine(const std::string& text, const std::string& source) {
    // Parsed first, so a text that cannot be parsed changes nothing on the bench.
    Scenario scenario = parseScenario(text, source);
    // From the start values, as a fresh bench would open the line.
    given_ = startValues_;
    givenOrder_.clear();
    for (const auto& [token, value] : startValues_) givenOrder_.push_back(token);
    scenarioWrote_.clear();
    setSinceScenario_.clear();
    load(std::move(scenario));
    // The last frame must be reached before close(), which takes over the values and clicks that
    // the modules hold at that point. Afterwards no scenario is loaded and those values count as
    // given.
    seek(scenario_->frameCount() - 1);
    close();
}

void Bench::play(std::chrono::steady_clock::time_point now) {
    if (!scenario_) throw BenchError(BenchError::Reason::noScenario, "no scenario is loaded");
    ++version_;
    // From the start again once the flight has ended.
    if (frame_ >= scenario_->frameCount() - 1) showFrame(0);
    // Time and frame are noted as a pair, and advance() works out each later frame from them.
    playing_ = Playing{now, frame_};
}

void Bench::pause() {
    if (!playing_) return;
    ++version_;
    playing_.reset();
}

void Bench::advance(std::chrono::steady_clock::time_point now) {
    if (!playing_ || !scenario_) return;
    const double seconds = std::chrono::duration<double>(now - playing_->since).count();
    const int last = scenario_->frameCount() - 1;
    // Counted from the start of playback, not from the previous call, so late calls add up no
    // delay. Started at frame 5 with 20 frames a second, 0.26 seconds give 5 + 5 = frame 10. The
    // last frame is the limit, and reaching it pauses.
    const int reached = std::min(last, playing_->fromFrame + static_cast<int>(seconds * scenario_->fps));
    if (reached != frame_) showFrame(reached);
    if (reached == last) pause();
}

std::optional<std::chrono::steady_clock::time_point> Bench::nextFrameDue() const {
    if (!playing_ || !scenario_) return std::nullopt;
    // The frame after the one shown, counted from the start of playback: started at 5 and showing
    // 10, it is 6 frames on, due 0.3 seconds after the start at 20 frames a second.
    const auto frames = frame_ - playing_->fromFrame + 1;
    return playing_->since + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(frames / scenario_->fps));
}

void Bench::setScale(int scale) {
    ++version_;
    // A scale out of range is brought to the nearest limit, not refused: 0 becomes 1.
    scale_ = std::clamp(scale, 1, largestBenchScale);
}

}  // namespace gaugeview
