// How the gauge modules' fuzz target reads an input: which module, whether
// the outside shows, and for each frame the values it sets and the click
// before it. Shared with the replay that holds the .so to the .gau over
// the inputs the fuzzer kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "choices.h"
#include "host/panel/panel.h"

namespace fuzz {

inline constexpr int framesPerInput = 200;

struct Point {
    int x;
    int y;
};

// Inside each area's corners and centre, and one pixel beyond each side.
std::vector<Point> clickPoints(const host::Panel& panel);

// Where an input's values go: the panel's store, or a record of them.
class ValueSink {
public:
    virtual ~ValueSink() = default;
    virtual void setDouble(std::int32_t token, double value) = 0;
    virtual void setInteger(std::int32_t token, std::int32_t value) = 0;
    // No text: the token delivered as a null address.
    virtual void setText(std::int32_t token, const std::optional<std::string>& text) = 0;
};

class StoreSink : public ValueSink {
public:
    explicit StoreSink(host::VariableStore& store) : store_(store) {}
    void setDouble(std::int32_t token, double value) override { store_.setDouble(token, value); }
    void setInteger(std::int32_t token, std::int32_t value) override { store_.setInteger(token, value); }
    void setText(std::int32_t token, const std::optional<std::string>& text) override;

private:
    host::VariableStore& store_;
};

// One frame's choices: the values, then the click before the frame, if any.
std::optional<Point> chooseFrame(Choices& choose, ValueSink& values, const std::vector<std::int32_t>& tokens,
                                 const std::vector<Point>& points);

}  // namespace fuzz
