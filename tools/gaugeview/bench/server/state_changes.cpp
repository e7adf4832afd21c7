/*
 * Walks two JSON states in parallel and lists the replacements that turn the first into the
 * second, carrying the current path down the recursion and taking each step off again after use.
 */
#include "state_changes.h"

namespace gaugeview {
namespace {

using nlohmann::json;

bool sameKeys(const json& a, const json& b) {
    if (a.size() != b.size()) return false;
    for (auto item = a.begin(); item != a.end(); ++item)
        if (!b.contains(item.key())) return false;
    return true;
}

void collect(const json& before, const json& after, json& path, json& changes) {
    if (before == after) return;
    // True only at the top-level list of modules, whose rows are entered, so a change can be as
    // small as one field of module 0; in a list further down, the changed row is sent.
    const bool modules = path.size() == 1 && path[0] == "modules";
    // An entry can put a value in place but cannot take a key away, so objects whose keys differ
    // are replaced whole.
    if (before.is_object() && after.is_object() && sameKeys(before, after)) {
        for (auto item = after.begin(); item != after.end(); ++item) {
            path.push_back(item.key());
            collect(before.at(item.key()), item.value(), path, changes);
            path.erase(path.size() - 1);
        }
        return;
    }
    // Rows of the same count: only the rows that changed, each whole.
    if (before.is_array() && after.is_array() && before.size() == after.size() && !path.empty()) {
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (before[i] == after[i]) continue;
            path.push_back(i);
            if (modules)
                collect(before[i], after[i], path, changes);
            else
                changes.push_back({{"at", path}, {"value", after[i]}});
            path.erase(path.size() - 1);
        }
        return;
    }
    changes.push_back({{"at", path}, {"value", after}});
}

}  // namespace

json stateChanges(const json& before, const json& after) {
    json changes = json::array();
    json path = json::array();
    collect(before, after, path, changes);
    return changes;
}

}  // namespace gaugeview
