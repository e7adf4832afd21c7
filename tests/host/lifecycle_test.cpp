// The frame's gauge routines against our host: the order of the host
// operations, the arguments passed on, and the registered variables.
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"

namespace {

using host::Operation;

std::vector<Operation> operations(const host::Panel& panel) {
    std::vector<Operation> result;
    for (const auto& call : panel.calls()) result.push_back(call.operation);
    return result;
}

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
    panel.generate(7);
    panel.draw();
    panel.query();
    panel.kill();
    EXPECT_EQ(operations(panel), (std::vector{Operation::generateElements, Operation::drawElements,
                                              Operation::queryElements, Operation::unregisterMouseAreas,
                                              Operation::killElements}));
}

}  // namespace
