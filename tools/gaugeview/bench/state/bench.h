// The live bench: the modules named on the command line side by side as on
// a panel, the simulator values the page has set, and a scenario played
// frame by frame. It runs each module's frames only when something changes,
// as many as a value needs to show. Not thread-safe: its server calls it
// one request at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_controls.h"
#include "bench_record.h"
#include "bench_values.h"
#include "isolated_module.h"
#include "kept_folder.h"
#include "scenario.h"

namespace gaugeview {

// A request the bench cannot carry out; the message says why.
class BenchError : public std::runtime_error {
public:
    enum class Reason { noSuchModule, stopped, noScenario, tooLong, noSuchState, badStateName, notWritten };
    BenchError(Reason reason, const std::string& message) : std::runtime_error(message), reason_(reason) {}
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

inline constexpr std::size_t mostKeptStates = 32;
inline constexpr std::size_t longestStateName = 40;

// Frames after a change: some gauges read a value one update late, and a
// state that a callback derives from it one more.
inline constexpr int settleFrames = 3;
// The longest scenario the bench plays; seeking runs every frame up to the
// one shown.
inline constexpr int longestPlayback = 100000;

inline constexpr int largestBenchScale = 8;
// The key frame that ends the bench's scenario line.
inline constexpr const char* lineKeyFrame = "bench";

struct BenchSetup {
    std::vector<std::string> modules = {};
    bool outside = false;
    std::vector<TokenValue> settings = {};  // as --set gives them
    ModuleProcessSettings process = {};     // each module runs in a process of its own
    int scale = 3;                          // the pages' first
    // The folder of kept states, read at the start and written at each
    // keep; none: they last as long as the bench.
    std::string keepFolder = {};
};

class Bench {
public:
    explicit Bench(const BenchSetup& setup);

    std::size_t moduleCount() const { return modules_.size(); }
    // Throws BenchError for an index the bench has no module for.
    IsolatedModule& module(std::size_t index);
    const IsolatedModule& module(std::size_t index) const;

    std::vector<Control> controls() const;
    // What the first running module that reads the token holds.
    ShownValue valueOf(const Control& control) const;
    // Whether a control (or the command line) set the token and the
    // scenario has not written it since: what the page marks "set here".
    bool given(std::int32_t token) const { return record_.setHere(token); }

    // Sets a simulator value for every module and runs the frames of those
    // that read it.
    void set(const BenchValue& value);
    // A token back to the value it started with: the command line's, or
    // none given (zero, or an empty text); every token that a control or
    // the scenario wrote, at once.
    void reset(const TokenTarget& target);
    void resetAll();
    bool click(std::size_t module, int x, int y);
    void setOutside(bool outside);
    bool outside() const { return record_.outside; }
    // Loads a module afresh with the values given so far, its clicks
    // forgotten; with a scenario, plays it again up to the frame shown.
    void restart(std::size_t module);
    // The same, for a module whose file has changed, and then the clicks
    // made on it since its load are played again; its card says so.
    void reload(std::size_t module);
    // Counts the changes to what the bench shows, so that a page can tell
    // whether another page, or a reload, changed it.
    std::uint64_t version() const { return version_; }

    // Starts every module afresh and shows the scenario's first frame, or
    // a line's last (its last key frame "bench"), in the view and at the
    // scale it names; throws BenchError for a scenario longer than the
    // bench plays, and ScenarioError for a gauge= that names no module
    // loaded, and then changes nothing.
    void load(Scenario scenario);
    // Ends the scenario; the modules keep its values and settle on them.
    void close();
    // Shows a frame of the scenario: forward by running the frames between,
    // backward by starting afresh and playing up to it.
    void seek(int frame);
    const std::optional<Scenario>& scenario() const { return record_.scenario; }
    int frame() const { return record_.frame; }

    // The flight plays on the bench itself, whoever started it, until its
    // last frame, a pause, a seek or its close; throws BenchError while no
    // scenario is loaded.
    void play(std::chrono::steady_clock::time_point now);
    void pause();
    bool playing() const { return record_.playing.has_value(); }
    // Shows the frame the flight has reached by `now` while it plays.
    void advance(std::chrono::steady_clock::time_point now);
    // When the next frame is due while the flight plays.
    std::optional<std::chrono::steady_clock::time_point> nextFrameDue() const;

    // The scale every page shows the pictures at, 1 to 8.
    int scale() const { return record_.scale; }
    void setScale(int scale);
    // The values every module starts with: the command line's and those
    // set since, in the order first set.
    std::vector<BenchValue> startingValues() const { return record_.startingValues(); }
    // Tells this bench from one started again at the same address.
    const std::string& identity() const { return identity_; }

    // A scenario that brings the bench's pictures back: the values, each
    // module's clicks since its load, the frames that settle them and a
    // key frame "bench" at the last.
    std::string scenarioLine() const;

    // Keeps the state as it is now under a name (replacing one of that
    // name; the oldest goes past mostKeptStates), in the folder too;
    // throws BenchError for an empty name or one longer than
    // longestStateName, and one of Reason::notWritten, after keeping it,
    // for a folder that cannot take it.
    const KeptState& keep(const std::string& name);
    // Brings a kept state back, as its line opened and closed does.
    void restore(const std::string& name);
    // Opens a scenario line from the bench's start values, shows its last
    // frame and closes it: the state the line holds, as the bench's own.
    void applyLine(const std::string& text, const std::string& source);
    const std::vector<KeptState>& kept() const { return record_.kept; }
    // The folder the states are kept in; empty for none.
    std::string keepFolder() const { return folder_ ? folder_->path() : std::string(); }
    // Throws BenchError for a name not kept.
    const KeptState& keptState(const std::string& name) const;

private:
    const host::VariableStore* storeFor(const Control& control) const;
    const host::VariableStore* storeFor(std::int32_t token) const;
    void startAll();
    // Throws as load() does for a scenario the bench cannot play.
    void checkPlayable(const Scenario& scenario) const;
    // The tokens the scenario has written by the frame shown.
    void noteScenarioWrites();
    void showFrame(int frame);
    // Sends a value to every module and runs the frames of those that read it.
    void applyToModules(const BenchValue& value);

    std::vector<std::unique_ptr<IsolatedModule>> modules_;
    std::optional<KeptFolder> folder_;
    BenchRecord record_;
    std::uint64_t version_ = 0;
    std::string identity_;
};

}  // namespace gaugeview
