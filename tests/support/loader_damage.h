// A module file that only the dynamic loader finds fault with: its first
// version need names another file than the one loaded for it (the name of a
// version instead), and the loader stops on its own assertion.
#pragma once

#include "module_copies.h"

namespace loader_damage {

module_copies::Bytes versionNeedOfAnotherFile(module_copies::Bytes file);

}  // namespace loader_damage
