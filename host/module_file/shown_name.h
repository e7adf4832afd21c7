// A name read from a damaged file, fit for a message: printable ASCII kept,
// every other byte shown as '?'.
#pragma once

#include <string>
#include <string_view>

namespace host {

inline std::string shownName(std::string_view name) {
    std::string shown;
    for (const char c : name) shown += c >= 0x20 && c < 0x7F ? c : '?';
    return shown;
}

}  // namespace host
