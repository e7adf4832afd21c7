/*
 * Reads and loads the calling thread's x87 control word and, where there is SSE, its control
 * register, so that callers can save, replace and compare the two. The SSE exception flags are
 * masked out both ways: 0x1FA0 is read as 0x1F80.
 */
#include "host/panel/float_control.h"

#include <cstdio>

namespace host {

bool processorHasSse() {
    static const bool has = __builtin_cpu_supports("sse");
    return has;
}

FloatControl currentFloatControl() {
    FloatControl control;
    asm volatile("fnstcw %0" : "=m"(control.x87));
    // Without SSE the instruction itself would fault, so the field keeps its default of 0.
    if (processorHasSse()) {
        std::uint32_t sse = 0;
        asm volatile("stmxcsr %0" : "=m"(sse));
        control.sse = sse & ~sseStatusFlags;
    }
    return control;
}

void setFloatControl(const FloatControl& control) {
    asm volatile("fldcw %0" : : "m"(control.x87) : "memory");
    if (processorHasSse()) {
        const std::uint32_t sse = control.sse & ~sseStatusFlags;
        asm volatile("ldmxcsr %0" : : "m"(sse) : "memory");
    }
}

std::string describe(const FloatControl& control) {
    char text[64];
    if (processorHasSse())
        std::snprintf(text, sizeof text, "x87 control word 0x%04X, SSE control 0x%04X",
                      static_cast<unsigned>(control.x87), static_cast<unsigned>(control.sse));
    else
        std::snprintf(text, sizeof text, "x87 control word 0x%04X", static_cast<unsigned>(control.x87));
    return text;
}

}  // namespace host
