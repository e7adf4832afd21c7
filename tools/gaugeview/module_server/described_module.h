// A gauge module that runs in a module server and is seen only through
// what the server describes: its pictures once after the load, each frame
// as the renderer reads it. Every answer is bounded before it is read and
// read by the checked readers: by what the load declared, and the load's
// own answer by the bounds below, which are the most of a module's that a
// tool keeps in memory at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/description/description_wire.h"
#include "scenario.h"
#include "server_process.h"
#include "tree_facts.h"

namespace gaugeview {

// What a tool believes of a module's load at most.
struct DescribedBounds {
    static constexpr std::size_t elements = 4096;
    static constexpr std::size_t textRoom = 65536;  // bytes of one text, its zero included
    static constexpr std::size_t pictures = 4096;
    static constexpr std::uint64_t pixels = 32u << 20;  // of all pictures together
    static constexpr std::int32_t side = 4096;          // of the background
};

// A value to set: a text token may be given no text at all.
struct Setting {
    TokenValue value;
    bool noText = false;
};

struct FrameAnswer {
    host::FrameDescription frame;
    std::vector<std::pair<int, int>> hits;  // the clicks that ran a mouse callback
    // Each element's callback results as the host last took them.
    ElementResults results;
};

class DescribedModule {
public:
    // Loads the module in the server; throws HostError-like text as
    // std::runtime_error ("FILE: ...") for a module that does not load,
    // ServerEnded for a process that did not answer as it must.
    DescribedModule(ServerProcess& server, const std::string& path);

    const std::string& gaugeName() const { return gaugeName_; }
    const host::PictureSet& pictures() const { return pictures_; }
    const host::FrameLimits& limits() const { return limits_; }
    const DescribedTree& tree() const { return tree_; }

    // Sets the values and clicks, runs `frames` frames and describes the last.
    FrameAnswer frames(const std::vector<Setting>& settings, const std::vector<std::pair<int, int>>& clicks,
                       std::uint32_t frames);
    // The scenario the server plays from now on, frame by frame.
    void beginScenario(const Scenario& scenario);
    // Plays the scenario's frames first to last; describes the last.
    FrameAnswer play(int first, int last);
    std::string dump(int framesRun);
    void quit();

private:
    std::vector<std::uint8_t> call(const std::vector<std::uint8_t>& command, std::uint64_t longest,
                                   const char* name);
    FrameAnswer readFrameAnswer(const std::vector<std::uint8_t>& answer);

    ServerProcess& server_;
    std::string path_;
    std::string gaugeName_;
    host::FrameLimits limits_;
    host::PictureSet pictures_;
    DescribedTree tree_;
    std::uint64_t frameAnswerBound_ = 0;
};

}  // namespace gaugeview
