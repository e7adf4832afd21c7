// What the tools show of a running panel beside its drawing: the tokens it
// reads, the element whose list names each element, each mouse area's
// cursor and whether a callback answers it, and each element's callback
// results as the host last took them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "host/panel/panel.h"

namespace gaugeview {

struct DescribedTree {
    std::set<std::int32_t> tokensRead;
    std::vector<std::size_t> parents;  // by tree index: the listing element from 1, 0 for none
    struct Area {
        std::int32_t cursor = 0;
        bool active = false;
    };
    std::vector<Area> mouseAreas;  // as the list holds them, before its end
};

using ElementResults = std::vector<std::array<std::optional<double>, 3>>;

// After the start, with the start's calls still in the panel's log.
DescribedTree describeTree(const host::Panel& panel);
ElementResults resultsOf(const host::Panel& panel);

}  // namespace gaugeview
