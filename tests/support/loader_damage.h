// A module file that only the dynamic loader finds fault with: its first
// version need names another file than the one loaded for it (the name of a
// version instead), and the loader stops on its own assertion.
#pragma once

#include <string>

#include "module_copies.h"

namespace loader_damage {

struct NeedOfAnotherFile {
    module_copies::Bytes file;
    // The version whose name the need now gives as its file: the first one
    // the module needs of the C library (which one depends on what the
    // build links in, GLIBC_2.1.3 for a plain module).
    std::string namedFile;
};

NeedOfAnotherFile versionNeedOfAnotherFile(module_copies::Bytes file);

}  // namespace loader_damage
