// The variable records as each module hands them over: only the token is
// set in the module's data; host word, type, value and previous value are
// zero until the host writes them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frame/records.h"
#include "gauge_deliverables.h"
#include "host/panel/panel.h"
#include "panel_inspection.h"

namespace {

// The variables of the tree below `element`, as the module's data holds them.
void collectVariables(const gauge::ElementHeader* element, std::set<const gauge::ElementHeader*>& seen,
                      std::vector<const gauge::ModuleVariable*>& variables) {
    if (element == nullptr || !seen.insert(element).second) return;
    switch (element->kind) {
        case gauge::needleKind:
            variables.push_back(&reinterpret_cast<const gauge::NeedleElement*>(element)->variable);
            break;
        case gauge::iconKind:
            variables.push_back(&reinterpret_cast<const gauge::IconElement*>(element)->variable);
            break;
        case gauge::stringKind:
            for (const auto& variable : reinterpret_cast<const gauge::StringElement*>(element)->variables)
                variables.push_back(&variable);
            break;
        case gauge::spriteKind: {
            const auto* sprite = reinterpret_cast<const gauge::SpriteElement*>(element);
            for (const gauge::SpriteSource* source : {&sprite->x, &sprite->y, &sprite->rotation})
                variables.push_back(&source->variable);
            break;
        }
        default:
            break;
    }
    if (element->nextList != nullptr)
        for (const gauge::ElementHeader* const* next = element->nextList; *next != nullptr; ++next)
            collectVariables(*next, seen, variables);
}

bool zero(const void* bytes, std::size_t size) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i)
        if (at[i] != 0) return false;
    return true;
}

TEST(VariableRecords, OnlyTheTokenIsSetInEveryModulesData) {
    for (const auto& module : gauge_modules::deliverables) {
        SCOPED_TRACE(module.name);
        host::Panel panel(module.path);
        // The element variables before the host has set anything up.
        std::set<const gauge::ElementHeader*> seen;
        std::vector<const gauge::ModuleVariable*> variables;
        collectVariables(panel.root(), seen, variables);
        ASSERT_FALSE(variables.empty());
        for (const gauge::ModuleVariable* variable : variables) {
            SCOPED_TRACE(testing::Message() << "an element's variable of token " << variable->token);
            EXPECT_EQ(variable->hostWord, 0u);
            EXPECT_EQ(variable->type, 0u);
            EXPECT_TRUE(zero(&variable->value, sizeof variable->value));
            EXPECT_TRUE(zero(&variable->previousValue, sizeof variable->previousValue));
        }
        // The registered variables as the module binds them: the host has
        // written its words, not yet a value.
        panel.start();
        for (const gauge::ModuleVariable* variable :
             inspection::variablesPassedTo(panel, host::Operation::initializeVariable)) {
            SCOPED_TRACE(testing::Message() << "a registered variable of token " << variable->token);
            EXPECT_NE(variable->token, 0);
            EXPECT_TRUE(zero(&variable->value, sizeof variable->value));
            EXPECT_TRUE(zero(&variable->previousValue, sizeof variable->previousValue));
        }
    }
}

}  // namespace
