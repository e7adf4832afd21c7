// The frame's gauge routines against our host: the order of the host
// operations, the arguments passed on, and the registered variables.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fixture.h"

namespace {

using host::Operation;

// For the failure messages.
const char* operationName(Operation operation) {
    // Indexed by the operation's numeric value, so the names must stand in the order of
    // host::Operation and grow with it.
    static const char* const names[] = {
        "queryElements",      "installElements",      "initializeElements", "updateElements",
        "generateElements",   "drawElements",         "killElements",       "installMouseAreas",
        "registerMouseAreas", "unregisterMouseAreas", "initializeVariable", "lookupVariable",
    };
    return names[static_cast<int>(operation)];
}

// Reduces the host's record of calls to their kinds, in the order they were made. The record goes
// back to the last clearCalls().
std::vector<Operation> operations(const host::Panel& panel) {
    std::vector<Operation> result;
    for (const auto& call : panel.calls()) result.push_back(call.operation);
    return result;
}

// The module's own init and deinit routines do nothing: they call no host
// operation, so they may run even before the host has filled ImportTable.
TEST(Lifecycle, ModuleInitAndDeinitNeedNoHost) {
    // Loading the library without a Panel leaves ImportTable unfilled, which the null check on its
    // first entry confirms. A host operation called through that entry would then jump to null.
    host::ModuleLibrary library(MODULE_FIXTURE);
    const auto* linkage = static_cast<const gauge::Linkage*>(library.symbol("Linkage"));
    const auto* table = static_cast<const gauge::ImportTable*>(library.symbol("ImportTable"));
    ASSERT_NE(linkage, nullptr);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->entries[0].pointer, nullptr);
    linkage->moduleInit();
    linkage->moduleDeinit();
    EXPECT_EQ(table->entries[0].pointer, nullptr);

    // A complete start and one frame afterwards show that the early init and deinit calls did not
    // spoil the module for later use.
    fixture::Started started;
    started.panel.runFrame();
    EXPECT_EQ(started.panel.element(fixture::readout).text(), "0");
}

// The record is cleared between phases, so each list holds one phase alone. Install binds four
// variables and initialize one more, which is why the update looks up five. The mouse areas are
// installed before they are registered.
TEST(Lifecycle, RoutinesCallTheHostOperationsInOrder) {
    host::Panel panel(MODULE_FIXTURE);
    panel.install();
    EXPECT_EQ(operations(panel), (std::vector{Operation::installElements, Operation::initializeVariable,
                                              Operation::initializeVariable, Operation::initializeVariable,
                                              Operation::initializeVariable, Operation::installMouseAreas,
                                              Operation::registerMouseAreas}));
    panel.clearCalls();
    panel.initialize();
    EXPECT_EQ(operations(panel), (std::vector{Operation::initializeElements, Operation::initializeVariable}));
    panel.clearCalls();
    panel.update();
    EXPECT_EQ(operations(panel),
              (std::vector{Operation::updateElements, Operation::lookupVariable, Operation::lookupVariable,
                           Operation::lookupVariable, Operation::lookupVariable, Operation::lookupVariable}));
    panel.clearCalls();
    // These four routines share one list: the first three make one call each, and kill makes the
    // last two.
    panel.generate(7);
    panel.draw();
    panel.query();
    panel.kill();
    // The kill routine unregisters the mouse areas before it kills the elements.
    EXPECT_EQ(operations(panel),
              (std::vector{Operation::generateElements, Operation::drawElements, Operation::queryElements,
                           Operation::unregisterMouseAreas, Operation::killElements}));
}

TEST(Lifecycle, EveryOperationReceivesTheRootAndTheGaugeHeader) {
    fixture::Started started;
    auto& panel = started.panel;
    panel.runFrame();
    panel.kill();
    // The host records arguments as integers, so the pointers are converted before they are
    // compared.
    const auto root = reinterpret_cast<std::uintptr_t>(panel.root());
    const auto header = reinterpret_cast<std::uintptr_t>(&panel.header());
    for (const auto& call : panel.calls()) {
        // Mouse area operations carry the gauge header as their second argument, and the variable
        // operations are left out because neither check applies to them. Whatever falls to the
        // default must pass the root first, including an operation added later.
        switch (call.operation) {
            case Operation::installMouseAreas:
            case Operation::registerMouseAreas:
            case Operation::unregisterMouseAreas:
                EXPECT_EQ(call.arguments[1], header) << operationName(call.operation);
                break;
            case Operation::initializeVariable:
            case Operation::lookupVariable:
                break;
            default:
                EXPECT_EQ(call.arguments[0], root) << operationName(call.operation);
        }
    }
}

TEST(Lifecycle, ResourceHandleAndPhaseArePassedOnUnchanged) {
    host::Panel panel(MODULE_FIXTURE);
    // The handle is only a recognizable number, compared as an integer below and not read through
    // by the test.
    void* const handle = reinterpret_cast<void*>(std::uintptr_t{0x5A5A1234});
    panel.install(handle);
    panel.initialize();
    // The largest 32-bit value would come out changed if the phase were narrowed on its way to the
    // host.
    for (const std::uint32_t phase : {0u, 1u, 0xFFFFFFFFu}) panel.generate(phase);
    EXPECT_EQ(panel.calls().front().operation, Operation::installElements);
    EXPECT_EQ(panel.calls().front().arguments[1], reinterpret_cast<std::uintptr_t>(handle));
    std::vector<std::uintptr_t> phases;
    // Install and initialize are still in the record, since it was not cleared, so the generate
    // calls have to be picked out.
    for (const auto& call : panel.calls())
        if (call.operation == Operation::generateElements) phases.push_back(call.arguments[1]);
    EXPECT_EQ(phases, (std::vector<std::uintptr_t>{0, 1, 0xFFFFFFFF}));
}

TEST(Lifecycle, SizePointerIsTheRootWordsContentPlusFour) {
    fixture::Started started;
    auto& panel = started.panel;
    const auto* root = reinterpret_cast<const gauge::StaticImageElement*>(panel.root());
    // The root's first host word holds an address as an integer. Going through unsigned char makes
    // the + 4 below count bytes, not elements.
    const auto* record =
        reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(root->hostWords[0]));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(panel.sizePointerReceived(), record + 4);
    // The host keeps the gauge's size there: the background is 40 x 30.
    const auto* size = static_cast<const std::int32_t*>(panel.sizePointerReceived());
    EXPECT_EQ(size[0], 40);
    EXPECT_EQ(size[1], 30);
}

// Install binds 81, 86, 42 and 47, and initialize binds 2. The update refreshes the same five
// tokens in an order of its own, 86, 2, 81, 47, 42, so neither list can be derived from the other
// and both are spelled out.
TEST(Lifecycle, RegisteredVariablesAreBoundAndRefreshedInTheirOrders) {
    host::Panel panel(MODULE_FIXTURE);
    panel.install();
    EXPECT_EQ(inspection::tokensPassedTo(panel, Operation::initializeVariable),
              (std::vector{81, 86, 42, 47}));
    panel.clearCalls();
    panel.initialize();
    EXPECT_EQ(inspection::tokensPassedTo(panel, Operation::initializeVariable), (std::vector{2}));
    panel.clearCalls();
    panel.update();
    EXPECT_EQ(inspection::tokensPassedTo(panel, Operation::lookupVariable), (std::vector{86, 2, 81, 47, 42}));
}

// A callback that reads a registered variable without refreshing it sees the
// value of the end of the previous update; in the first update, zero.
TEST(Lifecycle, CallbacksSeeRegisteredValuesOfThePreviousUpdate) {
    // The echo element lags one update behind: with 5 set it still shows 0, with 6 set it shows 5,
    // and only a third update with nothing changed shows 6.
    fixture::Started started;
    auto& panel = started.panel;
    panel.variables().setDouble(86, 5.0);
    panel.update();
    EXPECT_EQ(panel.element(fixture::echo).result(), 0.0);
    panel.variables().setDouble(86, 6.0);
    panel.update();
    EXPECT_EQ(panel.element(fixture::echo).result(), 5.0);
    panel.update();
    EXPECT_EQ(panel.element(fixture::echo).result(), 6.0);
}

// The last step of the update runs after the refresh, so it sees this update's value.
TEST(Lifecycle, FinishingStepRunsAfterTheRefresh) {
    // The light follows token 81 within the same update, unlike the callbacks tested above. A step
    // that ran before the refresh would still see the old value and leave the light hidden after
    // the first update.
    fixture::Started started;
    auto& panel = started.panel;
    panel.variables().setDouble(81, 1.0);
    panel.update();
    EXPECT_FALSE(panel.element(fixture::panelLight).hidden());
    panel.variables().setDouble(81, 0.0);
    panel.update();
    EXPECT_TRUE(panel.element(fixture::panelLight).hidden());
}

TEST(Lifecycle, KillReleasesWhatInstallSetUp) {
    fixture::Started started;
    auto& panel = started.panel;
    panel.runFrame();
    // The record's address is fetched before the kill because the panel lists no elements
    // afterwards. It is read again after the kill, which relies on the panel keeping the module
    // loaded.
    const auto* readout =
        reinterpret_cast<const gauge::StringElement*>(panel.element(fixture::readout).record);
    ASSERT_NE(readout->textBuffer, nullptr);
    panel.kill();
    EXPECT_EQ(readout->textBuffer, nullptr);
    EXPECT_TRUE(panel.elements().empty());
    // A killed panel refuses a further update with an exception, so the routines do not run on
    // elements that are gone.
    EXPECT_THROW(panel.update(), host::HostError);
}

// The hits at (30, 0) and (39, 9) and the misses at x = 29 and y = 10 fit a child area of 10 by 10
// pixels from (30, 0), with its far edges excluded. Each hit flips the lamp between -1 and 1, and
// the result is read after an update because the element computes it there.
TEST(Mouse, ClickInTheChildAreaCallsItsCallback) {
    fixture::Started started;
    auto& panel = started.panel;
    panel.update();
    EXPECT_EQ(panel.element(fixture::modeLamp).result(), -1.0);
    EXPECT_FALSE(panel.click(29, 5));   // just left of the child area
    EXPECT_FALSE(panel.click(35, 10));  // just below it
    EXPECT_TRUE(panel.click(39, 9));
    panel.update();
    EXPECT_EQ(panel.element(fixture::modeLamp).result(), 1.0);
    EXPECT_TRUE(panel.click(30, 0));
    panel.update();
    EXPECT_EQ(panel.element(fixture::modeLamp).result(), -1.0);
}

TEST(Mouse, NoCallbackAfterTheAreasAreUnregistered) {
    fixture::Started started;
    auto& panel = started.panel;
    panel.kill();
    // The point lies inside the area that took clicks in the test above, so the refusal comes from
    // the kill and not from a miss.
    EXPECT_FALSE(panel.click(35, 5));
}

}  // namespace
