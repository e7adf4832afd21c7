// The simulator's variables as our host holds them: values set by token as
// a double, a 32-bit integer or a text, and written into a module's records
// in the form that the token carries.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "frame/records.h"

namespace host {

class VariableStore {
public:
    void setDouble(std::int32_t token, double value);
    void setInteger(std::int32_t token, std::int32_t value);
    void setText(std::int32_t token, const std::string& value);
    // A text token delivered as a null address, as when the simulator has no
    // text for it.
    void setNullText(std::int32_t token);

    // Writes the current value of the record's token into its value field:
    // tokens 42 and 43 as a 32-bit integer with the other four bytes zero,
    // tokens 19, 47 and 56 as the address of a zero-ended text, all others as
    // a double. An unset token reads as zero or as an empty text; a text
    // token given no text reads as a null address. The old
    // value moves to the previous-value field.
    void write(gauge::ModuleVariable& variable);

    double asDouble(std::int32_t token) const;
    std::int32_t asInteger(std::int32_t token) const;
    const char* asText(std::int32_t token) const;  // null after setNullText

private:
    using Text = std::shared_ptr<const std::string>;
    struct Value {
        enum class Kind { number, integer, text } kind = Kind::number;
        double number = 0.0;
        std::int32_t integer = 0;
        Text text;  // null for no text
    };
    // The texts whose addresses a record's value and previous-value fields
    // hold: a module may read them until the record's next refresh, so a
    // text lives while its token or a record still holds it, and no longer.
    struct RecordTexts {
        Text value;
        Text previous;
    };
    void holdText(const gauge::ModuleVariable& variable, Text text);

    std::map<std::int32_t, Value> values_;
    std::map<const gauge::ModuleVariable*, RecordTexts> recordTexts_;
};

}  // namespace host
