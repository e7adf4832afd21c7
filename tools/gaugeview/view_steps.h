// The steps a one-shot view's parent orders its module's process to take,
// as bytes on their socket: load the module, start the gauge, set values,
// click, run a frame, add the picture to the animation, write pictures,
// describe the tree, unload. A command is a run of steps that the process
// answers once it has taken them all; the parent chooses how many go in
// one, so that each is a bounded amount of work.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gaugeview {

enum class ViewStep : std::uint8_t {
    load = 1,    // path, outside: loads the module; the answer gives its gauge's name
    start,       // starts the gauge
    setDouble,   // token, value
    setInteger,  // token, value
    setText,     // token, text
    click,       // x, y
    frame,       // runs one frame: update, generate, draw
    gifOpen,     // path, scale: the animation that the gifFrame steps fill
    gifFrame,    // delay in hundredths of a second: the last picture
    gifFinish,
    png,       // path, scale: the last picture
    dump,      // frames run: the element tree on standard output
    warnings,  // the host's warnings on the error output
    unload,
};

// Writes steps into the next command. Numbers go as their bytes: the two
// processes are one program on one machine.
class StepWriter {
public:
    void load(const std::string& path, bool outside);
    void start() { step(ViewStep::start); }
    void setDouble(std::int32_t token, double value);
    void setInteger(std::int32_t token, std::int32_t value);
    void setText(std::int32_t token, const std::string& text);
    void click(int x, int y);
    void frame() { step(ViewStep::frame); }
    void gifOpen(const std::string& path, int scale);
    void gifFrame(int delay);
    void gifFinish() { step(ViewStep::gifFinish); }
    void png(const std::string& path, int scale);
    void dump(int framesRun);
    void warnings() { step(ViewStep::warnings); }
    void unload() { step(ViewStep::unload); }

    // The command so far, until clear() starts the next one in the same
    // memory.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

private:
    void step(ViewStep step) { bytes_.push_back(static_cast<std::uint8_t>(step)); }
    template <typename Value>
    void put(Value value) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + sizeof value);
        std::memcpy(bytes_.data() + at, &value, sizeof value);
    }
    void word(std::int32_t value) { put(value); }
    void number(double value) { put(value); }
    void text(const std::string& value);
    std::vector<std::uint8_t> bytes_;
};

// Reads what a StepWriter wrote, or an answer; throws std::runtime_error
// for bytes that end before what they announce.
class StepReader {
public:
    explicit StepReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool atEnd() const { return at_ == bytes_.size(); }
    ViewStep step() { return static_cast<ViewStep>(byte()); }
    std::uint8_t byte();
    std::int32_t word();
    double number();
    std::string text();

private:
    const std::uint8_t* take(std::size_t size);
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

// The answer to a command: whether every step was taken (a step that failed
// has had its message printed), and for a load the gauge's name.
struct ViewAnswer {
    bool done = false;
    std::string gaugeName;
};
std::vector<std::uint8_t> answerBytes(const ViewAnswer& answer);
// Throws std::runtime_error, saying what is wrong, for bytes that are no answer.
ViewAnswer answerFrom(const std::vector<std::uint8_t>& bytes);

}  // namespace gaugeview
