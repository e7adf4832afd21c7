// The values the two builds are held together at, token by token: where a
// formatter may round another way (exact halves at each precision the
// gauges print, a half and one unit in the last place either side,
// negative zero), where an angle wraps (359.5 to 360.5), and the far ends
// (a billion, the largest doubles, not-a-number, the infinities).
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace builds_agree {

// Every token rests at its base while another takes its edges: a number
// that each gauge shows in range, the flag of a navaid that has data, an
// identifier of three letters.
inline constexpr double baseNumber = 100.0;
inline constexpr std::int32_t baseInteger = 1;
inline constexpr const char* baseText = "VOR";

inline std::vector<double> edgeNumbers() {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double halves[] = {0.5, 1.5, 2.5, 3.5, 94.5, 999.5, 0.25, 0.75, 1.25, 12.25, 99.75, 1000.25};
    std::vector<double> values;
    for (const double half : halves) {
        for (const double sign : {1.0, -1.0}) {
            const double value = sign * half;
            values.push_back(value);
            values.push_back(std::nextafter(value, 0.0));
            values.push_back(std::nextafter(value, value * infinity));
        }
    }
    for (const double angle : {359.5, 359.75, 360.0, 360.25, 360.5, -359.5, -360.0, -360.5, 180.5, 720.5}) {
        values.push_back(angle);
        values.push_back(std::nextafter(angle, -infinity));
        values.push_back(std::nextafter(angle, infinity));
    }
    const double others[] = {0.0,
                             -0.0,
                             0.4,
                             -0.4,
                             -0.04,
                             0.05,
                             0.15,
                             0.35,
                             1.0,
                             5.0,
                             12.4,
                             99.95,
                             9.95,
                             1e9,
                             -1e9,
                             1e9 + 0.5,
                             1e20,
                             -1e20,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             infinity,
                             -infinity,
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    values.insert(values.end(), std::begin(others), std::end(others));
    return values;
}

inline constexpr std::int32_t edgeIntegers[] = {0, 1, -1, 2, INT_MIN, INT_MAX};

inline constexpr const char* edgeTexts[] = {
    "", "A", "AB", "ABC", "ABCD", "ABCDE", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "\xB0\xFF"};

}  // namespace builds_agree
