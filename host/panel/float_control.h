// The floating-point control of the calling thread as a host sees it: the
// x87 control word and, where the processor has SSE, the SSE control and
// status register. Our host checks that a call into a module gives both back
// as they were, and can set them before each call as a host of the
// simulator's time might have left them.
#pragma once

#include <cstdint>
#include <string>

namespace host {

struct FloatControl {
    std::uint16_t x87 = 0;
    std::uint32_t sse = 0;  // control bits only; 0 where the processor has no SSE

    bool operator==(const FloatControl&) const = default;
};

// The six exception flags of the SSE register, which any SSE arithmetic may
// set: what a call leaves there is no change of control.
inline constexpr std::uint32_t sseStatusFlags = 0x3F;

bool processorHasSse();
FloatControl currentFloatControl();
// Loads both; the SSE register's exception flags are cleared.
void setFloatControl(const FloatControl& control);
// "x87 control word 0x027F, SSE control 0x1F80"
std::string describe(const FloatControl& control);

// A state that hosts of the time could leave: the x87 unit at 24-bit
// precision rounding toward zero, SSE rounding toward zero and flushing
// denormals to zero both ways, all exceptions masked.
inline constexpr FloatControl hostileFloatControl{0x0C7F, 0xFFC0};

}  // namespace host
