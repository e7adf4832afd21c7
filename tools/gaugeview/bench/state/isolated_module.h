// A gauge module on the bench, run in a module server of its own (our
// host's native build for a .so, its Windows build under Wine for a .gau):
// the bench sends it values, frames and clicks, draws what it describes,
// and keeps the state, the values and the last picture. Nothing the server
// sends is trusted: each answer is bounded by what the module's load
// declared before it is read, read by the checked readers, and due whole
// within the time limit and a second of its command, by our clock. A module
// that crashes, makes the loader give up, does not return from a call
// within the time limit, overruns that, or sends what is no answer or more
// than the bench takes ends its process and every process it started,
// alone; its card says what happened and where, it keeps its last picture,
// and a start begins a fresh process. No method throws for what the
// process does.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench_values.h"
#include "bench_warning.h"
#include "described_module.h"
#include "host/drawing/canvas.h"
#include "host/drawing/renderer.h"
#include "isolated_run.h"
#include "png_file.h"
#include "scenario.h"
#include "server_process.h"

namespace gaugeview {

struct ModuleProcessSettings {
    // The gaugeview program: the module servers lie beside it, or where
    // the build made them.
    std::string program;
    int timeLimit = defaultTimeLimitSeconds;
};

// The gaugeview program that runs: /proc/self/exe.
std::string thisProgram();

class IsolatedModule {
public:
    IsolatedModule(std::string path, bool outside, ModuleProcessSettings settings);
    // The program its process runs from, and the time limit it keeps.
    const ModuleProcessSettings& processSettings() const { return settings_; }
    ~IsolatedModule();
    IsolatedModule(const IsolatedModule&) = delete;
    IsolatedModule& operator=(const IsolatedModule&) = delete;

    const std::string& path() const { return path_; }
    std::string name() const;
    const std::string& gaugeName() const { return gaugeName_; }
    const std::string& error() const { return error_; }
    bool running() const { return module_ != nullptr && error_.empty(); }
    // The simulator values the module's store holds as of its last answer;
    // null while no gauge is loaded.
    const host::VariableStore* values() const { return hasValues_ ? values_.get() : nullptr; }
    const host::Canvas* picture() const { return picture_ ? &*picture_ : nullptr; }
    // Whether the picture, the controls' tokens and values are those of the
    // last good start, kept while a new build does not load or run.
    bool showsLastGood() const { return showsLastGood_; }
    int serial() const { return serialBase_ + serial_; }
    const std::set<std::int32_t>& tokensRead() const { return tokensRead_; }
    const std::vector<BenchWarning>& warnings() const { return warnings_; }
    // The clicks that ran a mouse callback since the load, in order.
    const std::vector<std::pair<int, int>>& clicks() const { return clicks_; }
    bool outside() const { return outside_; }
    // The page's view of the tree and the mouse areas, as the module's
    // process last described them.
    const nlohmann::json& elements() const { return elements_; }
    const nlohmann::json& mouseAreas() const { return mouseAreas_; }
    // Reloads after the file changed, which the module's card shows.
    int reloads() const { return reloads_; }
    // The clicks played again at the last reload.
    int reloadClicks() const { return reloadClicks_; }
    void noteReloaded(int clicksPlayedAgain) {
        ++reloads_;
        reloadClicks_ = clicksPlayedAgain;
    }
    // The bytes the module's servers have sent since the bench began, for
    // the benchmark.
    std::uint64_t bytesFromProcess() const { return bytesBefore_ + (server_ ? server_->bytesReceived() : 0); }
    // The commands sent to the module's servers since the bench began.
    std::uint64_t commandsToProcess() const {
        return commandsBefore_ + (server_ ? server_->commandsPosted() : 0);
    }
    // The module's process, or -1 while none runs.
    pid_t processId() const { return server_ ? server_->processId() : -1; }

    // A fresh process loads the module and starts the gauge with these values.
    void start(const std::vector<BenchValue>& values);
    void apply(const BenchValue& value);
    void runFrames(int count);
    bool click(int x, int y);
    // Plays the clicks again in order, and the frames a hit needs once if
    // one hit; returns the clicks that hit, none if the process ended.
    std::vector<std::pair<int, int>> replay(const std::vector<std::pair<int, int>>& clicks,
                                            int framesAfterAHit);
    void setOutside(bool outside);
    void beginScenario(const Scenario& scenario);
    void endScenario();
    void playFrames(const Scenario& scenario, int first, int last);

    const std::vector<std::uint8_t>& png(int scale);

    // Called with each new picture as soon as it has come, before the rest
    // of the module's answer; none when empty.
    void onPicture(std::function<void(IsolatedModule&)> ready) { pictureReady_ = std::move(ready); }

private:
    // Sends the values set since the last command with these clicks, runs
    // `frames` frames and takes the description; draws it if any ran.
    void frames(const std::vector<std::pair<int, int>>& clicks, int frames);
    void take(const FrameAnswer& answer, bool draw);
    void draw();
    void stopProcess();
    void ended(const std::string& problem);
    // After a start that failed before it drew: the last good start's card.
    void keepLastGood();
    void warn(const std::vector<std::string>& warnings);

    std::string path_;
    bool outside_;
    ModuleProcessSettings settings_;
    std::unique_ptr<ServerProcess> server_;
    std::uint64_t bytesBefore_ = 0;  // of the servers before this one
    std::uint64_t commandsBefore_ = 0;
    std::unique_ptr<DescribedModule> module_;
    std::unique_ptr<host::Renderer> renderer_;
    bool described_ = false;           // the server has told a frame since the start
    std::vector<BenchValue> pending_;  // set since the last command
    std::function<void(IsolatedModule&)> pictureReady_;
    std::optional<Scenario> scenario_;  // the one the server plays

    std::string gaugeName_;
    std::string error_;
    std::unique_ptr<host::VariableStore> values_;
    bool hasValues_ = false;
    std::optional<host::Canvas> picture_;
    bool showsLastGood_ = false;
    struct Shown {
        host::Canvas picture;
        std::set<std::int32_t> tokensRead;
        std::unique_ptr<host::VariableStore> values;
        nlohmann::json elements, mouseAreas;
        std::string gaugeName;
    };
    std::optional<Shown> lastGood_;
    int serial_ = 0;
    int serialBase_ = 0;
    int reloads_ = 0;
    int reloadClicks_ = 0;
    std::set<std::int32_t> tokensRead_;
    std::vector<BenchWarning> warnings_;
    std::vector<std::pair<int, int>> clicks_;
    nlohmann::json elements_ = nlohmann::json::array();
    nlohmann::json mouseAreas_ = nlohmann::json::array();
    struct EncodedPicture {
        int serial = -1;
        int scale = 0;
        std::vector<std::uint8_t> bytes;
    } encoded_;
};

}  // namespace gaugeview
