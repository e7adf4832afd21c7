/*
 * Gathers the gauges' token tables into one list, then looks up, converts and prints by it. A
 * setting's text goes through resolveToken, which tries the names first and a decimal number
 * second; the resulting target steers toTokenUnit and subjectOf through its pointer to the
 * matching row. That pointer leads into the gathered list, which is built once and not changed
 * afterwards, so it stays valid.
 */
#include "token_names.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "frame/host_services.h"
#include "gauge_tables.h"

namespace gaugeview {

std::span<const TokenName> tokenNames() {
    // Built during the first call and kept until the program ends. Rows keep the order of the
    // tables, so of two rows with one name findTokenName returns the earlier.
    static const std::vector<TokenName> names = [] {
        std::vector<TokenName> all;
        for (const TokenTable& table : gaugeTokenTables()) all.insert(all.end(), table.begin(), table.end());
        return all;
    }();
    return names;
}

const TokenName* findTokenName(const std::string& name) {
    for (const TokenName& entry : tokenNames())
        if (name == entry.name) return &entry;
    return nullptr;
}

ValueKind kindOfToken(std::int32_t token) {
    if (gauge::isIntegerToken(token)) return ValueKind::integer;
    if (gauge::isTextToken(token)) return ValueKind::text;
    return ValueKind::number;
}

std::optional<TokenTarget> resolveToken(const std::string& text, std::string& problem) {
    if (const TokenName* name = findTokenName(text)) return TokenTarget{name->token, name->kind, name};
    // strtol would also take leading blanks and a sign, so only texts made wholly of digits get
    // that far; "-5" is reported as an unknown name.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        errno = 0;
        const long token = std::strtol(text.c_str(), nullptr, 10);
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
    double converted = value * target.name->toTokenUnit;
    // A whole number of the named unit reads back as exactly that number once
    // the gauge converts and truncates: step off the rounding toward zero.
    if (target.name->readBack != 0.0 && std::isfinite(converted) && value == std::trunc(value)) {
        const double back = target.name->readBack;
        for (int step = 0; step < 8 && std::trunc(converted * back) != value; ++step)
            converted = std::nextafter(converted, value > 0 ? INFINITY : -INFINITY);
    }
    return converted;
}

std::string tokenTable() {
    std::string table = "  name                 token  meaning\n";
    for (const TokenName& entry : tokenNames()) {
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
    // A row in another unit is passed over, because a value given by number is in the token's own
    // unit. Once a name is set, the loop changes nothing more.
    for (const TokenName& each : tokenNames())
        if (name == nullptr && each.token == target.token && each.toTokenUnit == 1.0) name = &each;
    return name ? std::string(name->name) + " (" + number + ")" : number;
}

}  // namespace gaugeview
