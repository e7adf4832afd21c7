/*
 * Moves values between typed text, the variable store and a scenario line. Typed text becomes a
 * BenchValue through parseBenchValue, and applyBenchValue writes it to the store. In the other
 * direction shownValue reads the store as text, and scenarioLine joins such texts into a line.
 * Each item of that line is first parsed on trial by the scenario reader, so what does not survive
 * the round trip ends up in the trailing comment.
 */
#include "bench_values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "escaped_text.h"

namespace gaugeview {
namespace {

std::optional<double> parseAnyNumber(const std::string& text) {
    if (text == "nan" || text == "NaN" || text == "-nan") return std::numeric_limits<double>::quiet_NaN();
    if (text == "inf" || text == "+inf" || text == "Infinity" || text == "infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-inf" || text == "-Infinity" || text == "-infinity")
        return -std::numeric_limits<double>::infinity();
    const char* first = text.data();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over.
    if (!text.empty() && text[0] == '+') ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // The whole text must be used up: 12x stops at the x and is refused, as are a lone plus and a
    // number beyond a double's range.
    if (error != std::errc() || end != text.data() + text.size() || first == end) return std::nullopt;
    return value;
}

// Double quotes keep blanks and # inside a word; the reader drops them.
std::string quotedIfNeeded(const std::string& text) {
    // An empty text needs the quotes too, or nothing would follow the equals sign.
    if (!text.empty() && text.find_first_of(" \t#\"") == std::string::npos) return text;
    return "\"" + text + "\"";
}

bool sameValue(const TokenValue& a, const TokenValue& b) {
    switch (a.target.kind) {
        case ValueKind::number:
            // nan is unequal even to itself, so two of them are matched explicitly.
            return (std::isnan(a.number) && std::isnan(b.number)) || a.number == b.number;
        case ValueKind::integer:
            return a.integer == b.integer;
        case ValueKind::text:
            return a.text == b.text;
    }
    return false;
}

// Whether the scenario reader reads the item back as exactly this value.
bool readsBack(const std::string& item, const TokenValue& value) {
    try {
        // The item is parsed behind a time of 0, as it will stand in the line. Exactly one setting
        // must come back: a text that splits into more, or changes on the way, fails.
        const Scenario scenario = parseScenario("0 " + item + "\n", "scenario line");
        return scenario.settings.size() == 1 && sameValue(scenario.settings[0].value, value);
    } catch (const ScenarioError&) {
        return false;
    }
}

}  // namespace

BenchValue parseBenchValue(const TokenTarget& target, const std::string& text) {
    if (target.kind != ValueKind::number) return BenchValue{parseValue(target, text)};
    const auto number = parseAnyNumber(text);
    if (!number)
        throw std::invalid_argument(subjectOf(target) + ": \"" + text +
                                    "\" is not a number of a double's range (nan, inf and -inf are)");
    // The typed number is in the unit of the target's name, the stored one in the token's.
    TokenValue value{target, toTokenUnit(target, *number), 0, {}};
    return BenchValue{value};
}

BenchValue noTextValue(const TokenTarget& target) {
    if (target.kind != ValueKind::text)
        throw std::invalid_argument(subjectOf(target) + " carries no text, so it cannot be without one");
    return BenchValue{TokenValue{target, 0.0, 0, {}}, true};
}

void applyBenchValue(const BenchValue& value, host::VariableStore& store) {
    if (value.noText)
        store.setNullText(value.value.target.token);
    else
        applyValue(value.value, store);
}

std::string formatNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[32];
    // Without a format or precision to_chars gives the shortest text that restores the double; 32
    // characters hold the longest.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

ShownValue shownValue(const host::VariableStore& store, std::int32_t token, ValueKind kind) {
    switch (kind) {
        case ValueKind::number:
            return {formatNumber(store.asDouble(token))};
        case ValueKind::integer:
            return {std::to_string(store.asInteger(token))};
        case ValueKind::text: {
            // A null address and an empty text look alike on the page, so the flag tells them
            // apart.
            const char* text = store.asText(token);
            return text ? ShownValue{text} : ShownValue{"", true};
        }
    }
    return {};
}

std::string scenarioLine(const std::vector<LineToken>& tokens, const host::VariableStore& store) {
    std::string line = "0";
    std::string leftOut;
    for (const LineToken& token : tokens) {
        const ShownValue shown = shownValue(store, token.token, token.kind);
        if (shown.noText) {
            leftOut += " " + token.name + " (no text)";
            continue;
        }
        // Taken from the store directly, so the trial compares against the real value and not
        // against its printed form.
        TokenValue value{{token.token, token.kind, nullptr},
                         store.asDouble(token.token),
                         store.asInteger(token.token),
                         token.kind == ValueKind::text ? shown.text : ""};
        const std::string item = token.name + "=" + quotedIfNeeded(shown.text);
        if (readsBack(item, value))
            line += " " + item;
        else
            leftOut += " " + token.name + "=" + visibleText(shown.text);
    }
    // The remark goes last because a # ends what the scenario reader takes in. With SPEED at 355
    // and TITLE without text the line is: 0 SPEED=355  # a scenario cannot give: TITLE (no text)
    if (!leftOut.empty()) line += "  # a scenario cannot give:" + leftOut;
    return line;
}

}  // namespace gaugeview
