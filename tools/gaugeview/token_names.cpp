/*
 * Holds a fixed table of token names and answers from it: name to token, token to name, value to
 * the token's unit, and the printed list. resolveToken makes the target that toTokenUnit and
 * subjectOf work on; its row pointer leads into the table, and null there means the setting was
 * given by number. The table is constant, so such pointers stay valid as long as the program runs.
 */
#include "token_names.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "frame/host_services.h"

namespace gaugeview {
namespace {

// The vertical speed scale reads token 65 in 1/256 m/s and turns it into
// feet per minute with this factor (60 / 0.3048 / 256).
constexpr double feetPerMinutePerUnit = 0.7689468503937007;

// Two rows may share a token when their units differ, as the two for token 65 do. The row in the
// token's own unit keeps the factor 1, which is how subjectOf finds the name for a bare number; a
// converted row gives both the factor to the token's unit and the one back. Names must differ,
// since findTokenName stops at the first match.
constexpr TokenName names[] = {
    {"vertical_speed", 65, ValueKind::number, "vertical speed, 1/256 m/s, positive climbing (Pelmar)"},
    {"vertical_speed_fpm", 65, ValueKind::number, "vertical speed in ft/min, given as token 65 (Pelmar)",
     1.0 / feetPerMinutePerUnit, feetPerMinutePerUnit},
    {"ground_elevation", 2, ValueKind::number, "ground elevation, 1/256 m (Ostrel)"},
    {"altitude", 73, ValueKind::number, "altitude, m (Ostrel)"},
    {"door_value", 136, ValueKind::number, "door value, 0 while the doors are open at the gate (Ostrel)"},
    {"oxygen_value", 171, ValueKind::number, "oxygen value, 0 at the gate (Ostrel)"},
    {"gear_position", 333, ValueKind::number, "gear position, 0 up to 16383 down (Ostrel)"},
    {"spoilers", 325, ValueKind::number, "spoiler position, above 16000 deployed (Ostrel)"},
    {"heading", 81, ValueKind::number, "aircraft heading, degrees (Vannick)"},
    {"wind_heading", 86, ValueKind::number, "heading that turns the wind arrow, degrees (Vannick)"},
    {"wind_direction", 344, ValueKind::number, "wind direction, degrees (Vannick)"},
    {"wind_speed", 343, ValueKind::number, "wind speed, knots (Vannick)"},
    {"course", 45, ValueKind::number, "selected course, degrees (Vannick)"},
    {"course_deviation", 40, ValueKind::number, "lateral deviation, -127 to 127 (Vannick)"},
    {"course_code", 42, ValueKind::integer, "course set code, 128 cyan, else magenta (Vannick)"},
    {"vor1_flag", 43, ValueKind::integer, "first VOR flag, 0 without data (Vannick)"},
    {"vor1_radial", 25, ValueKind::number,
     "direction from the first VOR to the aircraft, 1/182 degree (Vannick)"},
    {"vor1_distance", 31, ValueKind::number, "distance to the first VOR, NM (Vannick)"},
    {"vor1_ident", 47, ValueKind::text, "identifier of the first VOR (Vannick)"},
    {"ground_speed", 32, ValueKind::number, "speed for the time to go, knots (Vannick)"},
    {"vor2_flag", 58, ValueKind::number, "second VOR flag value, from 1.0 with data (Vannick)"},
    {"vor2_bearing", 59, ValueKind::number, "bearing of the second VOR from the nose, degrees (Vannick)"},
    {"vor2_distance", 35, ValueKind::number, "distance to the second VOR, NM (Vannick)"},
    {"vor2_ident", 56, ValueKind::text, "identifier of the second VOR (Vannick)"},
    {"adf_flag", 20, ValueKind::number, "ADF flag, 0.0 without data (Vannick)"},
    {"adf_bearing", 39, ValueKind::number, "bearing of the ADF station from the nose, degrees (Vannick)"},
    {"adf_ident", 19, ValueKind::text, "identifier of the ADF station (Vannick)"},
};

}  // namespace

std::span<const TokenName> tokenNames() { return names; }

const TokenName* findTokenName(const std::string& name) {
    for (const TokenName& entry : names)
        if (name == entry.name) return &entry;
    return nullptr;
}

ValueKind kindOfToken(std::int32_t token) {
    if (gauge::isIntegerToken(token)) return ValueKind::integer;
    if (gauge::isTextToken(token)) return ValueKind::text;
    return ValueKind::number;
}

// "heading" gives token 81 with its row, while "81" gives the same token with a null row and its
// kind from kindOfToken. The caller's problem text is written only when the result is empty.
std::optional<TokenTarget> resolveToken(const std::string& text, std::string& problem) {
    if (const TokenName* name = findTokenName(text)) return TokenTarget{name->token, name->kind, name};
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        errno = 0;
        const long token = std::strtol(text.c_str(), nullptr, 10);
        // Both tests are needed: errno tells of a number too big for long, and the comparison
        // refuses one that fits a 64-bit long but not the 32-bit token. Zero is refused too.
        if (errno == 0 && token > 0 && token <= INT32_MAX)
            return TokenTarget{static_cast<std::int32_t>(token),
                               kindOfToken(static_cast<std::int32_t>(token)), nullptr};
        problem = "token number " + text + " is out of range";
        return std::nullopt;
    }
    problem = "unknown token name \"" + text + "\" (gaugeview --tokens lists the names)";
    return std::nullopt;
}

double toTokenUnit(const TokenTarget& target, double value) {
    if (target.name == nullptr || target.name->toTokenUnit == 1.0) return value;
    // For vertical_speed_fpm, 100 ft/min becomes about 130.048 units of 1/256 m/s.
    double converted = value * target.name->toTokenUnit;
    // A whole number of the named unit reads back as exactly that number once
    // the gauge converts and truncates: step off the rounding toward zero.
    if (target.name->readBack != 0.0 && std::isfinite(converted) && value == std::trunc(value)) {
        const double back = target.name->readBack;
        // If the way back gave 99.99999999999999, truncation would make it 99, so the value moves
        // to the next double away from zero until the result is 100 again; a descent of -100 moves
        // toward minus infinity. Zero needs no step, a fraction such as 2.5 does not get here, and
        // eight steps are the limit.
        for (int step = 0; step < 8 && std::trunc(converted * back) != value; ++step)
            converted = std::nextafter(converted, value > 0 ? INFINITY : -INFINITY);
    }
    return converted;
}

std::string tokenTable() {
    std::string table = "  name                 token  meaning\n";
    for (const TokenName& entry : names) {
        char line[256];
        std::snprintf(line, sizeof line, "  %-20s %5d  %s%s\n", entry.name, entry.token, entry.meaning,
                      entry.kind == ValueKind::integer ? " [integer]"
                      : entry.kind == ValueKind::text  ? " [text]"
                                                       : "");
        table += line;
    }
    return table;
}

std::string subjectOf(const TokenTarget& target) {
    const std::string number = "token " + std::to_string(target.token);
    const TokenName* name = target.name;
    for (const TokenName& each : tokenNames())
        if (name == nullptr && each.token == target.token && each.toTokenUnit == 1.0) name = &each;
    // Token 65 given by number reads "vertical_speed (token 65)"; given as vertical_speed_fpm it
    // keeps that name, because the search only fills an empty pointer.
    return name ? std::string(name->name) + " (" + number + ")" : number;
}

}  // namespace gaugeview
