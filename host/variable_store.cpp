/*
 * Keeps one value per token in three readings at once, as a number, an integer and a text. Each
 * setter replaces the whole entry and fills the readings it does not carry with zero or an empty
 * text, so a reader looks up its reading without converting. The write method moves a value out
 * into a module's variable, with the token deciding which reading is used.
 */
#include "variable_store.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "host_services.h"

namespace host {
namespace {

// A double that no 32-bit integer can hold reads as the nearest one; NaN as 0.
std::int32_t toInteger(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

void VariableStore::setDouble(std::int32_t token, double value) {
    values_[token] = Value{Value::Kind::number, value, toInteger(value), ""};
}

void VariableStore::setInteger(std::int32_t token, std::int32_t value) {
    values_[token] = Value{Value::Kind::integer, static_cast<double>(value), value, ""};
}

void VariableStore::setText(std::int32_t token, const std::string& value) {
    // The entry points into the stored string, so that string must neither move nor change while
    // the pointer is in use.
    texts_.push_back(value);
    values_[token] = Value{Value::Kind::text, 0.0, 0, texts_.back().c_str()};
}

void VariableStore::setNoText(std::int32_t token) {
    // Such a token reads as a null text, while one never set reads as an empty text.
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
    return found == values_.end() ? "" : found->second.text;
}

void VariableStore::write(gauge::ModuleVariable& variable) const {
    auto* value = reinterpret_cast<unsigned char*>(&variable) + offsetof(gauge::ModuleVariable, value);
    auto* previous =
        reinterpret_cast<unsigned char*>(&variable) + offsetof(gauge::ModuleVariable, previousValue);
    // The old value has to be saved before the last step overwrites it.
    std::memcpy(previous, value, 8);
    // Starts as zeros so that a reading shorter than 8 bytes, such as the 4-byte integer, leaves
    // no stale bytes behind it.
    unsigned char word[8] = {};
    if (gauge::isIntegerToken(variable.token)) {
        const std::int32_t integer = asInteger(variable.token);
        std::memcpy(word, &integer, sizeof integer);
    } else if (gauge::isTextToken(variable.token)) {
        const char* text = asText(variable.token);
        std::memcpy(word, &text, sizeof text);
    } else {
        const double number = asDouble(variable.token);
        std::memcpy(word, &number, sizeof number);
    }
    std::memcpy(value, word, sizeof word);
}

}  // namespace host
