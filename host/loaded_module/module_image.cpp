/*
 * Answers whether a run of bytes lies in a module's ranges with the wanted right; sorting the
 * ranges once lets a single forward walk decide.
 */
#include "host/loaded_module/module_image.h"

#include <algorithm>

namespace host {
namespace {

bool allows(const ImageRange& range, Access access) {
    switch (access) {
        case Access::read:
            return true;
        case Access::write:
            return range.writable;
        case Access::execute:
            return range.executable;
    }
    return false;
}

}  // namespace

ModuleImage::ModuleImage(std::vector<ImageRange> ranges) : ranges_(std::move(ranges)) {
    std::erase_if(ranges_, [](const ImageRange& range) { return range.end <= range.begin; });
    std::sort(ranges_.begin(), ranges_.end(),
              [](const ImageRange& a, const ImageRange& b) { return a.begin < b.begin; });
}

bool ModuleImage::holds(const void* address, std::size_t size, Access access) const {
    // 64 bits: the end of a record near the top of the address space must not wrap.
    std::uint64_t at = reinterpret_cast<std::uintptr_t>(address);
    // A size of 0 is tested as one byte, so the address itself must still belong.
    const std::uint64_t end = at + std::max<std::size_t>(size, 1);
    for (const ImageRange& range : ranges_) {
        if (range.end <= at) continue;
        // A gap or a missing right ends the walk. Sixteen bytes at 0x1ff8 need both 0x1000-0x2000
        // and 0x2000-0x3000 to allow the access.
        if (range.begin > at || !allows(range, access)) return false;
        at = range.end;
        if (at >= end) return true;
    }
    return false;
}

}  // namespace host
