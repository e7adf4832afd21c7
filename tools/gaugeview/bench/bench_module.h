// One gauge module on the bench: its panel and drawing, the tokens it has
// been seen to read, the host's warnings as they came, and the failure that
// stopped it, if any. A failed module keeps its last picture and error; the
// others go on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench_values.h"
#include "host/drawing/renderer.h"
#include "host/panel/panel.h"
#include "scenario.h"

namespace gaugeview {

struct BenchWarning {
    std::string text;
    int count = 0;
    int serial = 0;  // the drawing it last came with
};

class BenchModule {
public:
    // A trace, if given, follows every load and call into the module.
    BenchModule(std::string path, bool outside, host::CallTrace* trace = nullptr);
    BenchModule(const BenchModule&) = delete;
    BenchModule& operator=(const BenchModule&) = delete;

    const std::string& path() const { return path_; }
    std::string name() const;       // the file name without its extension
    std::string gaugeName() const;  // empty while no gauge is loaded
    const std::string& error() const { return error_; }
    bool running() const { return panel_ && error_.empty(); }
    const host::Panel* panel() const { return panel_.get(); }
    // The simulator values the module's store holds; null while no gauge is loaded.
    const host::VariableStore* values() const { return panel_ ? &panel_->variables() : nullptr; }
    // The last drawing, or null before the first.
    const host::Canvas* picture() const;
    int serial() const { return serial_; }  // counts the drawings
    const std::set<std::int32_t>& tokensRead() const { return tokensRead_; }
    const std::vector<BenchWarning>& warnings() const { return warnings_; }
    // The clicks that ran a mouse callback since the load, in order: with
    // the values, what a scenario needs to bring the module's own state back.
    const std::vector<std::pair<int, int>>& clicks() const { return clicks_; }
    bool outside() const { return outside_; }

    // Loads the module afresh (its own state back to the load's) and starts
    // the gauge with these values in the store; no frame runs yet.
    void start(const std::vector<BenchValue>& values);
    void apply(const BenchValue& value);
    // Runs frames; only the last one draws.
    void runFrames(int count);
    // A left click at a gauge point; whether a mouse callback ran.
    bool click(int x, int y);
    // Shows or hides what lies outside the background; redraws at once.
    void setOutside(bool outside);

    // A scenario played from its first frame, after a start.
    void beginScenario(const Scenario& scenario);
    void endScenario() { playback_.reset(); }
    // Runs the scenario's frames first to last, drawing the last if `draw`.
    void playFrames(const Scenario& scenario, int first, int last, bool draw = true);

private:
    struct Playback {
        Timeline timeline;
        std::vector<ScenarioClick> clicks;
        std::size_t nextClick = 0;
    };
    template <typename Work>
    void guarded(Work work);
    void collect();
    void frame(bool draw);

    std::string path_;
    bool outside_;
    host::CallTrace* trace_;
    std::string error_;
    // The renderer outlives the panel that draws through it.
    std::unique_ptr<host::Renderer> renderer_;
    std::unique_ptr<host::Panel> panel_;
    std::optional<Playback> playback_;
    std::set<std::int32_t> tokensRead_;
    std::vector<BenchWarning> warnings_;
    std::vector<std::pair<int, int>> clicks_;
    int serial_ = 0;
};

}  // namespace gaugeview
