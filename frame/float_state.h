// The x87 unit while the module computes. A host may leave it in any state:
// the Direct3D of the simulator's time sets single precision unless asked
// not to, fast truncation sets rounding toward zero, and a host may unmask
// exceptions. The module's arithmetic and the C runtime's formatting round
// by that state, so while the module works it sets its own: double
// precision, round to nearest, every exception masked. The host gets back
// its environment as it was, control word and exception flags alike, so
// that a flag raised by the module's work (an inexact result, a not-a-number
// compared) cannot trap a host that unmasks it.
#pragma once

#include <cstdint>

namespace gauge {

// Precision control 10 (53 bits), rounding control 00 (to nearest), the six
// exception masks set, and bit 6, which is always set.
inline constexpr std::uint16_t moduleControlWord = 0x027F;

class ModuleFloatState {
public:
    ModuleFloatState() {
        // fnstenv also masks every exception until the control word is loaded.
        asm volatile("fnstenv %0\n\tfldcw %1" : "=m"(hostEnvironment_) : "m"(moduleControlWord) : "memory");
    }
    ~ModuleFloatState() { asm volatile("fldenv %0" : : "m"(hostEnvironment_) : "memory"); }
    ModuleFloatState(const ModuleFloatState&) = delete;
    ModuleFloatState& operator=(const ModuleFloatState&) = delete;

private:
    // The 32-bit protected-mode environment: control, status and tag words,
    // the last instruction and operand pointers.
    struct Environment {
        std::uint32_t words[7];
    } hostEnvironment_;
};

// A register holds a double with the x87's wider exponent: an overflow stays
// finite there and a result below the smallest normal double keeps all 53
// bits. Storing it makes it a double: a sum or difference of two doubles
// then reads as double arithmetic gives it.
inline double asDouble(double value) {
    asm("" : "+m"(value));
    return value;
}

// A product as double arithmetic rounds it, also below the smallest normal
// double, where the register would round it twice: to 53 bits, then, stored,
// to the fewer bits of a subnormal double. Scaled down by 2^-15360, the
// double's subnormal range falls on the register's own, which rounds once,
// at the double's place; scaling back is exact.
inline double doubleProduct(double a, double b) {
    constexpr long double down = 0x1p-15360L;
    constexpr long double up = 0x1p15360L;
    return asDouble(static_cast<double>(a * down * b * up));
}

}  // namespace gauge
