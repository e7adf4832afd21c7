// Linked into the test programs of the Pentium II build, whose own
// arithmetic runs on the x87 unit: at double precision, as on Windows, their
// expected values come out as the other builds' SSE doubles do.
#include <cstdint>

namespace {

const bool doublePrecision = [] {
    const std::uint16_t controlWord = 0x027F;  // 53 bits, round to nearest, all masked
    asm volatile("fldcw %0" : : "m"(controlWord));
    return true;
}();

}  // namespace
