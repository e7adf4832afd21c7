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
#include "host/description/wire_bytes.h"
#include "scenario.h"
#include "server_process.h"
#include "server_protocol.h"
#include "tree_facts.h"

namespace gaugeview {

// What a tool believes of a module's load at most.
struct DescribedBounds {
    static constexpr std::size_t elements = 4096;
    static constexpr std::size_t textRoom = 65536;  // bytes of one text, its zero included
    static constexpr std::size_t pictures = 4096;
    static constexpr std::uint64_t pixels = 32u << 20;  // of all pictures together
    static constexpr std::int32_t side = 4096;          // of the background
    // Several frames described in one answer, together.
    static constexpr std::uint64_t batch = 16u << 20;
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
    // The frame as the server has told it so far.
    const FrameAnswer& told() const { return told_; }

    // Sets the values and clicks, runs `frames` frames and describes the
    // last. The answer holds the frame as the server has told it so far; it
    // stays until the next answer.
    const FrameAnswer& frames(const std::vector<Setting>& settings,
                              const std::vector<std::pair<int, int>>& clicks, std::uint32_t frames);
    // Plays the clicks in order, then, if one ran a mouse callback, that
    // many frames, and describes the frame; the answer's hits are the
    // clicks that hit, told as a bit each.
    const FrameAnswer& replay(const std::vector<Setting>& settings,
                              const std::vector<std::pair<int, int>>& clicks, std::uint32_t framesAfterAHit);
    // The scenario the server plays from now on, frame by frame.
    void beginScenario(const Scenario& scenario);
    // Plays the scenario's frames first to last; describes the last.
    const FrameAnswer& play(int first, int last);
    // The same, describing every frame: asked for, then taken, so that the
    // caller draws the frames before while the server runs these.
    void askEach(int first, int last);
    // Reads the frames' answer; then each frame in turn.
    void takeEach();
    const FrameAnswer& nextOfEach();
    std::string dump(int framesRun);
    void quit();

private:
    std::vector<std::uint8_t> call(const std::vector<std::uint8_t>& command, std::uint64_t longest);
    void takeCrash(const std::vector<std::uint8_t>& answer);
    [[noreturn]] void endDamaged(const host::WireError& error);
    server::Answer answerKind(host::WireReader& in);
    const FrameAnswer& readFrameAnswer(const std::vector<std::uint8_t>& answer);
    void readFrameBody(host::WireReader& in);
    void readFrame(host::WireReader& in);

    ServerProcess& server_;
    std::string path_;
    std::string gaugeName_;
    host::FrameLimits limits_;
    host::PictureSet pictures_;
    DescribedTree tree_;
    std::uint64_t frameBound_ = 0;  // a frame's description and results
    std::uint64_t frameAnswerBound_ = 0;
    std::uint64_t eachAsked_ = 0;  // the frames of the play asked for
    FrameAnswer told_;             // the frame as told so far
    std::vector<std::uint8_t> each_;
    std::optional<host::WireReader> eachReader_;
    std::uint64_t eachLeft_ = 0;
};

}  // namespace gaugeview
