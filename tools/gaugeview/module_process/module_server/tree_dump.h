// The element tree as text: one line per element in tree order with its
// kind, pictures, position, offset, image flags, Hidden, the element whose
// next list names it, the last results and, for strings, text and colour.
#pragma once

#include <string>

#include "host/panel/panel.h"

namespace gaugeview {

std::string dumpTree(const host::Panel& panel, int framesRun);

}  // namespace gaugeview
