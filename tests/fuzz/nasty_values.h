// Values a simulator could hand a gauge that careless arithmetic breaks on:
// not-a-number, the infinities, denormals, the largest doubles, both zeros,
// whole numbers beyond what 32 or 64 bits hold, and texts that are long,
// empty, not ASCII, look like formats, or are not there at all.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace fuzz {

inline constexpr double nastyNumbers[] = {
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::signaling_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    0.0,
    -0.0,
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    DBL_MIN - std::numeric_limits<double>::denorm_min(),  // the largest denormal
    DBL_MIN,
    1e308,
    -1e308,
    DBL_MAX,
    -DBL_MAX,
    2147483647.0,
    2147483648.0,  // one past INT_MAX
    -2147483648.0,
    -2147483649.0,
    4294967296.0,
    9007199254740993.0,  // past the last double that holds every whole number
    9.3e18,              // past INT64_MAX
    -9.3e18,
    1e19,
    1e-300,
    1.0,
    -1.0,
    0.5,
    -0.5,
};

inline constexpr std::int32_t nastyIntegers[] = {
    INT_MIN, INT_MIN + 1, INT_MAX, -1, 0, 1, 128, 255, 256, 0x7FFF, -0x8000, 0xFFFF, 0x40000000,
};

// Null stands for a text token delivered as a null address.
inline const std::optional<std::string> nastyTexts[] = {
    std::nullopt,
    std::string(),
    std::string(1000, 'W'),
    std::string(15, 'M'),
    std::string(16, 'M'),
    std::string(17, 'M'),
    std::string("\xB0\xFF\x80\x81\xA0"),  // code page 1252, and bytes it leaves undefined
    std::string("Z\xC3\xBCrich"),         // UTF-8
    std::string("\t\r\n\x01\x7F"),
    std::string("%s%n%d%x%%"),
};

}  // namespace fuzz
