// What a gauge adds to the module frame: its records and callbacks, its
// registered variables with the orders in which they are bound and
// refreshed, and an optional last step of the update routine. The frame
// supplies the linkage, the import table and the seven gauge routines.
#pragma once

#include <cstdint>
#include <cstring>

#include "records.h"

namespace gauge {

struct VariableList {
    ModuleVariable* const* variables;
    int count;
};

template <int count>
constexpr VariableList variableList(ModuleVariable* const (&variables)[count]) {
    return {variables, count};
}

struct GaugeParts {
    MouseArea* mouseAreas;
    VariableList bindAtInstall;     // after installElements, before the mouse areas
    VariableList bindAtInitialize;  // after initializeElements
    VariableList refreshAtUpdate;   // after updateElements
    void (*finishUpdate)();         // after the refresh; may be null
};

// The seven gauge routines, for the gauge's header.
void GAUGE_CALL queryGauge();
void GAUGE_CALL installGauge(void* resourceHandle);
void GAUGE_CALL initializeGauge();
void GAUGE_CALL updateGauge();
void GAUGE_CALL generateGauge(std::uint32_t phase);
void GAUGE_CALL drawGauge();
void GAUGE_CALL killGauge();

constexpr GaugeHeader gaugeHeaderFor(const char* name, ElementHeader** elementCell,
                                     std::int32_t nominalWidth) {
    return GaugeHeader{
        .version = gaugeHeaderVersion,
        .name = name,
        .elementCell = elementCell,
        .query = queryGauge,
        .install = installGauge,
        .initialize = initializeGauge,
        .update = updateGauge,
        .generate = generateGauge,
        .draw = drawGauge,
        .kill = killGauge,
        .reserved1 = 0,
        .nominalWidth = nominalWidth,
        .reserved2 = {},
    };
}

// Refreshes a registered variable now, for callbacks that need its value of
// this update rather than of the previous one.
void lookupVariable(ModuleVariable& variable);

inline void setHidden(ElementHeader& element, bool hidden) {
    if (hidden)
        element.imageFlags |= hiddenFlag;
    else
        element.imageFlags &= ~hiddenFlag;
}

// Values that the host delivers in the first four bytes of the value field.
inline std::int32_t integerValue(const ModuleVariable& variable) {
    std::int32_t result;
    std::memcpy(&result, reinterpret_cast<const unsigned char*>(&variable) + offsetof(ModuleVariable, value),
                sizeof result);
    return result;
}

inline const char* textValue(const ModuleVariable& variable) {
    const char* result;
    std::memcpy(&result, reinterpret_cast<const unsigned char*>(&variable) + offsetof(ModuleVariable, value),
                sizeof result);
    return result;
}

}  // namespace gauge

// Supplied by the gauge, one of each per module.
extern gauge::GaugeHeader gaugeHeader;
extern const gauge::GaugeParts gaugeParts;
