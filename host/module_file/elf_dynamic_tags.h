// The entries of a native module's dynamic section taken one by one, before
// what they point to is checked: the loader keeps only the last entry of a
// tag it takes once, while the checks read the first, so a repeated tag is
// refused; and filters, which send the loader to other libraries, too.
#pragma once

#include <elf.h>

#include <span>
#include <string>

namespace host {

// "DT_INIT_ARRAY", or "tag 0x7ffffff0" for one without a name here.
std::string dynamicTagName(Elf32_Sword tag);

// Empty when no tag the loader takes once repeats and there is no filter entry;
// otherwise what is wrong. `entries` ends before DT_NULL.
std::string dynamicTagsProblem(std::span<const Elf32_Dyn> entries);

}  // namespace host
