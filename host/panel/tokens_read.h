// The simulator values a module reads: the tokens its elements' variables
// name, and those of the registered variables it binds and refreshes.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "host/panel/panel.h"

namespace host {

// The tokens of a module's element variables.
std::set<std::int32_t> tokensInTree(const Panel& panel);
// The tokens of the registered variables that these calls bound or refreshed.
std::set<std::int32_t> tokensRegistered(const std::vector<ServiceCall>& calls);

}  // namespace host
