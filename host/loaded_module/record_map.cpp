#include "host/loaded_module/record_map.h"

#include <iterator>

namespace host {

std::string RecordMap::overlapping(const void* at, std::size_t size) const {
    const auto begin = reinterpret_cast<std::uintptr_t>(at);
    const std::uint64_t end = std::uint64_t{begin} + size;
    // The records do not overlap one another, so only the first that starts at
    // or after `begin` and the one before it can reach into the bytes.
    auto next = records_.lower_bound(begin);
    if (next != records_.end() && next->first < end) return next->second.name;
    if (next != records_.begin() && std::prev(next)->second.end > begin) return std::prev(next)->second.name;
    return {};
}

void RecordMap::add(const void* at, std::size_t size, std::string name) {
    const auto begin = reinterpret_cast<std::uintptr_t>(at);
    records_[begin] = Record{begin + size, std::move(name)};
}

}  // namespace host
