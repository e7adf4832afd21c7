/*
 * Turns the tokens that modules read into a list of controls without duplicates. controlsFor first
 * gathers the readers of each token, then walks the name table and after it the gathered map, so
 * that named tokens come first and the rest follow by number. targetOf settles the kind and the
 * naming row in both passes.
 */
#include "bench_controls.h"

#include <algorithm>
#include <map>

#include "frame/records.h"

namespace gaugeview {
namespace {

// For a number that no table names or gives a range.
constexpr SliderRange unnamedRange{-1000, 1000, 1, 1};

}  // namespace

TokenTarget targetOf(std::int32_t token) {
    // Several rows may share a token; the first with factor 1.0 wins, since its numbers are
    // already in the token's own unit.
    for (const TokenName& name : tokenNames())
        if (name.token == token && name.toTokenUnit == 1.0) return TokenTarget{token, name.kind, &name};
    return TokenTarget{token, kindOfToken(token), nullptr};
}

std::vector<Control> controlsFor(const std::vector<TokenReader>& readers) {
    std::map<std::int32_t, std::vector<std::string>> readersOf;
    for (const TokenReader& reader : readers)
        for (const std::int32_t token : reader.tokens) readersOf[token].push_back(reader.module);

    std::vector<Control> controls;
    const auto add = [&](std::int32_t token) {
        if (std::any_of(controls.begin(), controls.end(), [&](const Control& c) { return c.token == token; }))
            return;
        Control control;
        control.token = token;
        // Both loops below pass tokens that are already keys of the map, so this lookup adds no
        // empty entry.
        control.readers = readersOf[token];
        const TokenTarget target = targetOf(token);
        control.kind = target.kind;
        control.name = target.name ? target.name->name : std::to_string(token);
        control.meaning =
            target.name ? target.name->meaning : "token " + std::to_string(token) + ", not named";
        for (const TokenName& name : tokenNames())
            if (name.token == token && &name != target.name) control.otherNames.push_back(name.name);
        if (control.kind == ValueKind::number)
            control.slider = target.name ? target.name->slider.value_or(unnamedRange) : unnamedRange;
        controls.push_back(control);
    };
    for (const TokenName& name : tokenNames())
        if (readersOf.count(name.token)) add(name.token);
    // Tokens added by the table loop come round again here, and add skips them.
    for (const auto& [token, names] : readersOf) add(token);
    return controls;
}

}  // namespace gaugeview
