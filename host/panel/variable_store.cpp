/*
 * Keeps the variables that are set under their tokens, in both numeric forms plus an optional
 * shared text, and copies the current one into a module's record. The setters replace a token's
 * whole entry; write() picks the form by token, moves the record's old eight bytes to its previous
 * field and stores the new ones. A record gets only the bare address of a text, so holdText()
 * keeps a share of the strings behind both fields.
 */
#include "host/panel/variable_store.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "frame/host_services.h"

namespace host {
namespace {

// A double that no 32-bit integer can hold reads as the nearest one; NaN as 0.
std::int32_t toInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    // Truncates toward zero, so -2.9 gives -2. The cast is undefined for NaN and out-of-range
    // values, hence the returns before it.
    return static_cast<std::int32_t>(value);
}

}  // namespace

void VariableStore::setDouble(std::int32_t token, double value) {
    values_[token] = Value{Value::Kind::number, value, toInteger(value), nullptr};
}

void VariableStore::setInteger(std::int32_t token, std::int32_t value) {
    values_[token] = Value{Value::Kind::integer, static_cast<double>(value), value, nullptr};
}

void VariableStore::setText(std::int32_t token, const std::string& value) {
    // Makes a new string each time instead of changing the old one, because records may still hold
    // the old one's address.
    values_[token] = Value{Value::Kind::text, 0.0, 0, std::make_shared<const std::string>(value)};
}

void VariableStore::setNullText(std::int32_t token) {
    values_[token] = Value{Value::Kind::text, 0.0, 0, nullptr};
}

double VariableStore::asDouble(std::int32_t token) const {
    const auto found = values_.find(token);
    return found == values_.end() ? 0.0 : found->second.number;
}

std::int32_t VariableStore::asInteger(std::int32_t token) const {
    const auto found = values_.find(token);
    return found == values_.end() ? 0 : found->second.integer;
}

const char* VariableStore::asText(std::int32_t token) const {
    const auto found = values_.find(token);
    if (found == values_.end() || found->second.kind != Value::Kind::text) return "";
    return found->second.text ? found->second.text->c_str() : nullptr;
}

void VariableStore::write(gauge::ModuleVariable& variable) {
    auto* value = reinterpret_cast<unsigned char*>(&variable) + offsetof(gauge::ModuleVariable, value);
    auto* previous =
        reinterpret_cast<unsigned char*>(&variable) + offsetof(gauge::ModuleVariable, previousValue);
    std::memcpy(previous, value, 8);
    // Starts as zeros so that a form shorter than eight bytes leaves no stale bytes behind it.
    unsigned char word[8] = {};
    Text written;
    if (gauge::isIntegerToken(variable.token)) {
        const std::int32_t integer = asInteger(variable.token);
        std::memcpy(word, &integer, sizeof integer);
    } else if (gauge::isTextToken(variable.token)) {
        const char* text = asText(variable.token);
        std::memcpy(word, &text, sizeof text);
        const auto found = values_.find(variable.token);
        if (found != values_.end()) written = found->second.text;
    } else {
        const double number = asDouble(variable.token);
        std::memcpy(word, &number, sizeof number);
    }
    std::memcpy(value, word, sizeof word);
    // A record already in the map must shift its texts even when nothing new was written, or its
    // previous text would be held too long.
    if (written || recordTexts_.count(&variable) != 0) holdText(variable, std::move(written));
}

// The record's old value moves to its previous value, as write() moves the
// field; a text that neither field holds any more is freed once its token
// holds another.
void VariableStore::holdText(const gauge::ModuleVariable& variable, Text text) {
    RecordTexts& held = recordTexts_[&variable];
    // With texts A, B and C written in turn, the third call leaves C as value and B as previous,
    // and drops the record's share of A.
    held.previous = std::move(held.value);
    held.value = std::move(text);
    if (!held.previous && !held.value) recordTexts_.erase(&variable);
}

}  // namespace host
