// The seven gauge routines: each forwards to the host's operations in the
// order the host relies on, and binds and refreshes the gauge's registered
// variables where the gauge asks for it.
#include "float_state.h"
#include "gauge.h"
#include "host_services.h"
#include "module_linkage.h"

namespace gauge {
namespace {

template <HostSlot slot>
typename HostOperation<slot>::Type operation() {
    auto* const* table = static_cast<void* const*>(::ImportTable.entries[0].pointer);
    return reinterpret_cast<typename HostOperation<slot>::Type>(table[slot]);
}

ElementHeader* rootElement() { return *gaugeHeader.elementCell; }

template <HostSlot slot>
void forEachVariable(const VariableList& list) {
    for (int i = 0; i < list.count; ++i) operation<slot>()(list.variables[i]);
}

// The host's record behind the root static image's first host-owned word;
// the gauge's size lies four bytes into it.
void* sizePointer() {
    auto* root = reinterpret_cast<StaticImageElement*>(rootElement());
    return reinterpret_cast<unsigned char*>(static_cast<std::uintptr_t>(root->hostWords[0])) + 4;
}

}  // namespace

void lookupVariable(ModuleVariable& variable) { operation<lookupVariableSlot>()(&variable); }

void GAUGE_CALL queryGauge() { operation<queryElementsSlot>()(rootElement()); }

void GAUGE_CALL installGauge(void* resourceHandle) {
    operation<installElementsSlot>()(rootElement(), resourceHandle);
    forEachVariable<initializeVariableSlot>(gaugeParts.bindAtInstall);
    operation<installMouseAreasSlot>()(gaugeParts.mouseAreas, &gaugeHeader, sizePointer());
    operation<registerMouseAreasSlot>()(gaugeParts.mouseAreas, &gaugeHeader);
}

void GAUGE_CALL initializeGauge() {
    operation<initializeElementsSlot>()(rootElement());
    forEachVariable<initializeVariableSlot>(gaugeParts.bindAtInitialize);
}

// Every element callback runs inside updateElements: one place for the
// module's own floating-point state.
void GAUGE_CALL updateGauge() {
    const ModuleFloatState floatState;
    operation<updateElementsSlot>()(rootElement());
    forEachVariable<lookupVariableSlot>(gaugeParts.refreshAtUpdate);
    if (gaugeParts.finishUpdate != nullptr) gaugeParts.finishUpdate();
}

void GAUGE_CALL generateGauge(std::uint32_t phase) {
    operation<generateElementsSlot>()(rootElement(), phase);
}

void GAUGE_CALL drawGauge() { operation<drawElementsSlot>()(rootElement()); }

void GAUGE_CALL killGauge() {
    operation<unregisterMouseAreasSlot>()(gaugeParts.mouseAreas, &gaugeHeader);
    operation<killElementsSlot>()(rootElement());
}

}  // namespace gauge
