// The address ranges that a loaded module occupies and what each allows.
// The host checks every pointer it takes from a module's records against
// them before it reads, writes or calls through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

enum class Access { read, write, execute };

struct ImageRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;  // one past the last byte
    bool writable = false;
    bool executable = false;
};

class ModuleImage {
public:
    ModuleImage() = default;
    explicit ModuleImage(std::vector<ImageRange> ranges);

    // Whether the `size` bytes at `address` lie inside the image, in ranges
    // that allow `access` (adjoining ranges count as one).
    bool holds(const void* address, std::size_t size, Access access) const;
    // Whether the byte at `address` belongs to the image at all.
    bool contains(const void* address) const { return holds(address, 1, Access::read); }

    const std::vector<ImageRange>& ranges() const { return ranges_; }

private:
    std::vector<ImageRange> ranges_;  // by address
};

// The image of a module that the platform's loader has loaded, from its handle.
ModuleImage loadedImageOf(void* handle);

}  // namespace host
