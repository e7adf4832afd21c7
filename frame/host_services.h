// The panel host's table of operations: 32-bit function addresses by slot.
// Both the modules and our own host include this header, so the slots and
// the argument lists are written down once.
#pragma once

#include <cstdint>

#include "records.h"

namespace gauge {

enum HostSlot : int {
    queryElementsSlot = 24,
    installElementsSlot = 25,
    initializeElementsSlot = 26,
    updateElementsSlot = 27,
    generateElementsSlot = 28,
    drawElementsSlot = 29,
    killElementsSlot = 31,
    installMouseAreasSlot = 32,
    registerMouseAreasSlot = 33,
    unregisterMouseAreasSlot = 34,
    initializeVariableSlot = 38,
    lookupVariableSlot = 40,
};

// The argument lists of the operations, each argument one 32-bit word.
using ElementOperation = void(GAUGE_CALL*)(ElementHeader* root);
using InstallElementsOperation = void(GAUGE_CALL*)(ElementHeader* root, void* resourceHandle);
using GenerateElementsOperation = void(GAUGE_CALL*)(ElementHeader* root, std::uint32_t phase);
using InstallMouseAreasOperation = void(GAUGE_CALL*)(MouseArea* list, GaugeHeader* header, void* sizePointer);
using MouseAreasOperation = void(GAUGE_CALL*)(MouseArea* list, GaugeHeader* header);
using VariableOperation = void(GAUGE_CALL*)(ModuleVariable* variable);

// Compile-time map from slot to its argument list.
template <HostSlot slot>
struct HostOperation;
template <>
struct HostOperation<queryElementsSlot> {
    using Type = ElementOperation;
};
template <>
struct HostOperation<installElementsSlot> {
    using Type = InstallElementsOperation;
};
template <>
struct HostOperation<initializeElementsSlot> {
    using Type = ElementOperation;
};
template <>
struct HostOperation<updateElementsSlot> {
    using Type = ElementOperation;
};
template <>
struct HostOperation<generateElementsSlot> {
    using Type = GenerateElementsOperation;
};
template <>
struct HostOperation<drawElementsSlot> {
    using Type = ElementOperation;
};
template <>
struct HostOperation<killElementsSlot> {
    using Type = ElementOperation;
};
template <>
struct HostOperation<installMouseAreasSlot> {
    using Type = InstallMouseAreasOperation;
};
template <>
struct HostOperation<registerMouseAreasSlot> {
    using Type = MouseAreasOperation;
};
template <>
struct HostOperation<unregisterMouseAreasSlot> {
    using Type = MouseAreasOperation;
};
template <>
struct HostOperation<initializeVariableSlot> {
    using Type = VariableOperation;
};
template <>
struct HostOperation<lookupVariableSlot> {
    using Type = VariableOperation;
};

// Tokens whose value the host delivers as something other than a double.
inline constexpr bool isIntegerToken(std::int32_t token) { return token == 42 || token == 43; }
inline constexpr bool isTextToken(std::int32_t token) { return token == 19 || token == 47 || token == 56; }

}  // namespace gauge
