// What a test reads off our host after it drove a module: the records the
// module passed to the host's operations, and the pictures its tree uses.
#pragma once

#include <cstring>
#include <set>
#include <vector>

#include "host/panel/panel.h"

namespace inspection {

// The variable records passed to a given operation, in call order.
inline std::vector<gauge::ModuleVariable*> variablesPassedTo(const host::Panel& panel,
                                                             host::Operation operation) {
    std::vector<gauge::ModuleVariable*> result;
    for (const auto& call : panel.calls())
        if (call.operation == operation)
            result.push_back(reinterpret_cast<gauge::ModuleVariable*>(call.arguments[0]));
    return result;
}

inline std::vector<int> tokensPassedTo(const host::Panel& panel, host::Operation operation) {
    std::vector<int> tokens;
    for (const auto* variable : variablesPassedTo(panel, operation)) tokens.push_back(variable->token);
    return tokens;
}

// The mouse-area list the install routine handed over.
inline const gauge::MouseArea* installedMouseAreas(const host::Panel& panel) {
    for (const auto& call : panel.calls())
        if (call.operation == host::Operation::installMouseAreas)
            return reinterpret_cast<const gauge::MouseArea*>(call.arguments[0]);
    return nullptr;
}

inline std::set<int> bitmapsTheTreeUses(const host::Panel& panel) {
    std::set<int> ids;
    for (const auto& element : panel.elements())
        for (const auto* picture : element.pictures) ids.insert(picture->id);
    return ids;
}

inline std::set<int> bitmapsTheModuleHolds(const host::Panel& panel) {
    const auto held = panel.moduleBitmapIds();
    return {held.begin(), held.end()};
}

inline std::vector<unsigned char> valueBytes(const gauge::ModuleVariable& variable) {
    std::vector<unsigned char> bytes(8);
    std::memcpy(bytes.data(),
                reinterpret_cast<const unsigned char*>(&variable) + offsetof(gauge::ModuleVariable, value),
                8);
    return bytes;
}

}  // namespace inspection
