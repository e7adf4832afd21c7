/*
 * Both functions gather tokens into a set, so a token that several variables share appears once.
 * One picks each element's record layout by its kind, the other goes through service calls; both
 * read the module's records in place, so the module must still be loaded.
 */
#include "host/panel/tokens_read.h"

namespace host {
namespace {

// Token 0 counts as no variable and is left out, so callers pass variables on untested.
void addTokens(std::set<std::int32_t>& tokens, const gauge::ModuleVariable& variable) {
    if (variable.token != 0) tokens.insert(variable.token);
}

}  // namespace

std::set<std::int32_t> tokensInTree(const Panel& panel) {
    std::set<std::int32_t> tokens;
    for (const InstalledElement& element : panel.elements()) {
        // The kind decides the structure a record is cast to, so each case must name the type
        // belonging to its kind.
        switch (element.kind()) {
            case gauge::needleKind:
                addTokens(tokens, reinterpret_cast<const gauge::NeedleElement*>(element.record)->variable);
                break;
            case gauge::iconKind:
                addTokens(tokens, reinterpret_cast<const gauge::IconElement*>(element.record)->variable);
                break;
            case gauge::stringKind:
                for (const auto& variable :
                     reinterpret_cast<const gauge::StringElement*>(element.record)->variables)
                    addTokens(tokens, variable);
                break;
            case gauge::spriteKind: {
                const auto* sprite = reinterpret_cast<const gauge::SpriteElement*>(element.record);
                for (const gauge::SpriteSource* source : {&sprite->x, &sprite->y, &sprite->rotation})
                    addTokens(tokens, source->variable);
                break;
            }
            default:
                break;
        }
    }
    return tokens;
}

std::set<std::int32_t> tokensRegistered(const std::vector<ServiceCall>& calls) {
    std::set<std::int32_t> tokens;
    for (const ServiceCall& call : calls) {
        // Only for these two operations is the first argument taken as a variable's address.
        if (call.operation != Operation::initializeVariable && call.operation != Operation::lookupVariable)
            continue;
        // The record lives in the module's static data for as long as the module.
        if (const auto* variable = reinterpret_cast<const gauge::ModuleVariable*>(call.arguments[0]))
            addTokens(tokens, *variable);
    }
    return tokens;
}

}  // namespace host
