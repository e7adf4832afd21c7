/*
 * Keeps the values and their order in step: each token of the map stands once in the list, which
 * lets startingValues look tokens up with at(). Changes here go through set and forget.
 */
#include "bench_record.h"

#include <algorithm>

namespace gaugeview {

std::vector<BenchValue> BenchRecord::startingValues() const {
    std::vector<BenchValue> list;
    // Entries without a value, as a playing scenario writes them, are left out.
    for (const std::int32_t token : order)
        if (const auto& value = values.at(token).value) list.push_back(*value);
    return list;
}

void BenchRecord::set(std::int32_t token, Value value) {
    if (!values.count(token)) order.push_back(token);
    values[token] = std::move(value);
}

void BenchRecord::forget(std::int32_t token) {
    // A token with a start value keeps its place in the order.
    if (const auto given = start.find(token); given != start.end()) {
        set(token, {Value::By::start, given->second});
        return;
    }
    values.erase(token);
    order.erase(std::remove(order.begin(), order.end(), token), order.end());
}

void BenchRecord::startAfresh() {
    values.clear();
    order.clear();
    for (const auto& [token, value] : start) set(token, {Value::By::start, value});
}

bool BenchRecord::setHere(std::int32_t token) const {
    const auto found = values.find(token);
    return found != values.end() && found->second.by != Value::By::scenario;
}

}  // namespace gaugeview
