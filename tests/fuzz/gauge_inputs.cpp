#include "gauge_inputs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "frame/host_services.h"
#include "nasty_values.h"

namespace fuzz {
namespace {

constexpr std::size_t settingsPerFrame = 6;

int clamped(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// A value of the kind the token carries: from the nasty tables, made of
// the input's raw bits, or an ordinary number of any size from a thousandth
// to a hundred thousand, a whole one up to what a gear position reaches, or
// a small flag value.
void setValue(Choices& choose, ValueSink& store, std::int32_t token) {
    const std::size_t how = choose.below(6);
    if (gauge::isTextToken(token)) {
        store.setText(token, how < 3 ? choose.pick(nastyTexts) : choose.text(40));
    } else if (gauge::isIntegerToken(token)) {
        store.setInteger(token, how < 2   ? choose.pick(nastyIntegers)
                                : how < 4 ? choose.between(-2, 2)
                                          : choose.integral<std::int32_t>());
    } else if (how == 0) {
        store.setDouble(token, choose.pick(nastyNumbers));
    } else if (how == 1) {
        store.setDouble(token, choose.anyDouble());
    } else if (how == 2) {
        const double size = std::pow(10.0, choose.number(-3.0, 5.0));
        store.setDouble(token, choose.flag() ? size : -size);
    } else if (how == 3) {
        store.setDouble(token, choose.between(-400, 17000));
    } else {
        store.setDouble(token, choose.between(-2, 2));
    }
}

// Every token at once to the same entry of the tables.
void setEverything(ValueSink& store, const std::vector<std::int32_t>& tokens, std::size_t entry) {
    for (const std::int32_t token : tokens) {
        if (gauge::isTextToken(token))
            store.setText(token, nastyTexts[entry % std::size(nastyTexts)]);
        else if (gauge::isIntegerToken(token))
            store.setInteger(token, nastyIntegers[entry % std::size(nastyIntegers)]);
        else
            store.setDouble(token, nastyNumbers[entry % std::size(nastyNumbers)]);
    }
}

}  // namespace

// Inside each area's corners and centre, and one pixel beyond each side.
std::vector<Point> clickPoints(const host::Panel& panel) {
    std::vector<Point> points{{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}};
    const gauge::MouseArea* area = panel.mouseAreas();
    for (int i = 0; area != nullptr && area[i].type != gauge::mouseListEnd; ++i) {
        const long long x = area[i].boxX, y = area[i].boxY, w = area[i].boxWidth, h = area[i].boxHeight;
        const long long xs[] = {x - 1, x, x + w / 2, x + w - 1, x + w};
        const long long ys[] = {y - 1, y, y + h / 2, y + h - 1, y + h};
        for (const long long px : xs)
            for (const long long py : ys) points.push_back({clamped(px), clamped(py)});
    }
    return points;
}

void StoreSink::setText(std::int32_t token, const std::optional<std::string>& text) {
    if (text)
        store_.setText(token, *text);
    else
        store_.setNullText(token);
}

std::optional<Point> chooseFrame(Choices& choose, ValueSink& values, const std::vector<std::int32_t>& tokens,
                                 const std::vector<Point>& points) {
    const std::uint8_t step = choose.byte();
    if (step % 16 == 0) setEverything(values, tokens, choose.byte());
    const std::size_t settings = (step >> 4) % (settingsPerFrame + 1);
    for (std::size_t i = 0; i < settings && !tokens.empty(); ++i)
        setValue(choose, values, choose.pick(tokens));
    if (choose.flag()) return choose.pick(points);
    return std::nullopt;
}

}  // namespace fuzz
