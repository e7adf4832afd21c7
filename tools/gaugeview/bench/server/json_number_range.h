// Which field of a JSON text holds a number beyond a double's range (such as
// 1e999), which the JSON reader refuses without naming it.
#pragma once

#include <string>

namespace gaugeview {

// The field's name as a path ("value", "a.b", "list[2]"); empty when no
// number of the text is out of range, or the text is no JSON before it.
std::string fieldBeyondDoubleRange(const std::string& text);

}  // namespace gaugeview
