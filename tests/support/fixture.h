// Helpers for tests that drive the fixture module through our host.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "host_error.h"
#include "panel.h"

namespace fixture {

// The fixture's elements in tree order.
enum Element : std::size_t {
    background,
    pointer,   // needle, token 65
    selector,  // icon of 3 pictures, token 66
    readout,   // string, tokens 67 and 68
    ident,     // string, text token 47 and integer token 42
    card,      // sprite, tokens 69 and 70
    panelLight,
    modeLamp,  // one-picture icon
    echo,      // needle showing registered variable 86
    elementCount,
};

// A panel with the fixture installed and initialized.
struct Started {
    explicit Started(const char* path = MODULE_FIXTURE) : panel(path) { panel.start(); }
    host::Panel panel;
};

// The module records that the host passed to a given operation, in call order.
inline std::vector<gauge::ModuleVariable*> variablesPassedTo(const host::Panel& panel,
                                                             host::Operation operation) {
    std::vector<gauge::ModuleVariable*> result;
    for (const auto& call : panel.calls())
        if (call.operation == operation)
            result.push_back(reinterpret_cast<gauge::ModuleVariable*>(call.arguments[0]));
    return result;
}

inline std::vector<int> tokensOf(const std::vector<gauge::ModuleVariable*>& variables) {
    std::vector<int> tokens;
    for (const auto* variable : variables) tokens.push_back(variable->token);
    return tokens;
}

inline std::vector<unsigned char> valueBytes(const gauge::ModuleVariable& variable) {
    std::vector<unsigned char> bytes(8);
    std::memcpy(bytes.data(), reinterpret_cast<const unsigned char*>(&variable) + 12, 8);
    return bytes;
}

}  // namespace fixture
