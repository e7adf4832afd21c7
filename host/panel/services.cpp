// The table of host operations that every module receives. Each entry
// forwards to the panel whose routine is running; a module that calls a
// slot the host does not offer stops the program with the slot's number.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "frame/host_services.h"
#include "host/panel/panel.h"

namespace host {

// Gives module code a flat array of function addresses through which it reaches a Panel. The
// entries take no panel argument, so each finds its target through the global activePanel, which
// must be set before control enters a module routine and stay set while that routine runs. The
// entry then calls the Panel method of the same name inside guarded, which turns an exception into
// a call of Panel::fail. The array is first filled with trap functions, then the offered
// operations replace the traps in their slots.
extern Panel* activePanel;

namespace {

// Aborts instead of throwing because guarded calls this outside its try block, where an exception
// would unwind into the module.
Panel& current() {
    if (activePanel == nullptr) {
        std::fputs("gauge host: a module called a host operation outside its gauge routines\n", stderr);
        std::abort();
    }
    return *activePanel;
}

// No exception may unwind through the module's frames.
template <typename Action>
void guarded(Action action) {
    Panel& panel = current();
    try {
        action(panel);
    } catch (const std::exception& error) {
        // The operations return void, so the module gets no sign of the failure; only the panel is
        // told.
        panel.fail(error.what());
    } catch (...) {
        panel.fail("unexpected failure in the host");
    }
}

using gauge::ElementHeader;
using gauge::GaugeHeader;
using gauge::ModuleVariable;
using gauge::MouseArea;

void GAUGE_CALL queryElements(ElementHeader* root) {
    guarded([&](Panel& p) { p.queryElements(root); });
}
void GAUGE_CALL installElements(ElementHeader* root, void* handle) {
    guarded([&](Panel& p) { p.installElements(root, handle); });
}
void GAUGE_CALL initializeElements(ElementHeader* root) {
    guarded([&](Panel& p) { p.initializeElements(root); });
}
void GAUGE_CALL updateElements(ElementHeader* root) {
    guarded([&](Panel& p) { p.updateElements(root); });
}
void GAUGE_CALL generateElements(ElementHeader* root, std::uint32_t phase) {
    guarded([&](Panel& p) { p.generateElements(root, phase); });
}
void GAUGE_CALL drawElements(ElementHeader* root) {
    guarded([&](Panel& p) { p.drawElements(root); });
}
void GAUGE_CALL killElements(ElementHeader* root) {
    guarded([&](Panel& p) { p.killElements(root); });
}
void GAUGE_CALL installMouseAreas(MouseArea* list, GaugeHeader* header, void* size) {
    guarded([&](Panel& p) { p.installMouseAreas(list, header, size); });
}
void GAUGE_CALL registerMouseAreas(MouseArea* list, GaugeHeader* header) {
    guarded([&](Panel& p) { p.registerMouseAreas(list, header); });
}
void GAUGE_CALL unregisterMouseAreas(MouseArea* list, GaugeHeader* header) {
    guarded([&](Panel& p) { p.unregisterMouseAreas(list, header); });
}
void GAUGE_CALL initializeVariable(ModuleVariable* variable) {
    guarded([&](Panel& p) { p.initializeVariable(variable); });
}
void GAUGE_CALL lookupVariable(ModuleVariable* variable) {
    guarded([&](Panel& p) { p.lookupVariable(variable); });
}

// The argument count of an unoffered slot is unknown, so it cannot return.
template <int slot>
[[noreturn]] void GAUGE_CALL unofferedSlot() {
    // A trap receives nothing that says which entry was called, so the number is a template
    // parameter and each slot has its own function.
    std::fprintf(stderr, "gauge host: a module called host slot %d, which the host does not offer\n", slot);
    std::abort();
}

// Slots 0 to 63 exist; a call through a higher index reads past the array and meets no trap.
constexpr int tableSize = 64;

// The pack expands to one trap per index, so entry 5 holds the address of unofferedSlot<5>.
template <std::size_t... slots>
constexpr std::array<void*, tableSize> trapTable(std::index_sequence<slots...>) {
    return {reinterpret_cast<void*>(&unofferedSlot<static_cast<int>(slots)>)...};
}

// The slot fixes the parameter's type, so a function with another signature fails to compile here,
// before the cast erases its type.
template <gauge::HostSlot slot>
void offer(std::array<void*, tableSize>& table, typename gauge::HostOperation<slot>::Type operation) {
    table[slot] = reinterpret_cast<void*>(operation);
}

std::array<void*, tableSize> buildTable() {
    auto table = trapTable(std::make_index_sequence<tableSize>{});
    offer<gauge::queryElementsSlot>(table, queryElements);
    offer<gauge::installElementsSlot>(table, installElements);
    offer<gauge::initializeElementsSlot>(table, initializeElements);
    offer<gauge::updateElementsSlot>(table, updateElements);
    offer<gauge::generateElementsSlot>(table, generateElements);
    offer<gauge::drawElementsSlot>(table, drawElements);
    offer<gauge::killElementsSlot>(table, killElements);
    offer<gauge::installMouseAreasSlot>(table, installMouseAreas);
    offer<gauge::registerMouseAreasSlot>(table, registerMouseAreas);
    offer<gauge::unregisterMouseAreasSlot>(table, unregisterMouseAreas);
    offer<gauge::initializeVariableSlot>(table, initializeVariable);
    offer<gauge::lookupVariableSlot>(table, lookupVariable);
    return table;
}

}  // namespace

void* const* hostServiceTable() {
    // Built once, on the first call, and shared by all panels, since no entry holds panel state.
    // Static storage keeps the pointer valid after return.
    static const std::array<void*, tableSize> table = buildTable();
    return table.data();
}

}  // namespace host
