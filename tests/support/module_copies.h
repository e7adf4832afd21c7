// Damaged copies of a real module, made at run time: a test cuts or patches
// the bytes of a good module file, writes the copy beside its others and
// loads it through the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace module_copies {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::string& path);
std::uint32_t read32(const Bytes& bytes, std::size_t at);
void write32(Bytes& bytes, std::size_t at, std::uint32_t value);

// A module file written for one case and removed after it.
class ScratchModule {
public:
    // The copy keeps the original's extension; `label` tells the cases apart.
    ScratchModule(const std::string& original, const std::string& label, const Bytes& bytes);
    ~ScratchModule();
    ScratchModule(const ScratchModule&) = delete;
    ScratchModule& operator=(const ScratchModule&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// How a module loaded from `file` lies in memory: where a loaded byte comes
// from in the file, and the word the file holds for a pointer to it (which
// the loader relocates to that address).
class LoadedLayout {
public:
    LoadedLayout(const Bytes& file, void* handle);
    std::size_t fileOffsetOf(const void* address) const;  // throws std::runtime_error if not from the file
    std::uint32_t linkedAddressOf(const void* address) const;

private:
    struct Piece {
        std::uint64_t address;  // as linked
        std::uint64_t size;
        std::uint64_t fileOffset;
    };
    std::vector<Piece> pieces_;
    std::uintptr_t loadedBase_ = 0;
    std::uint32_t linkedBase_ = 0;
};

// Where the loaded module holds the word `value` in its read-only data: the
// places of a pointer to something in its constant records (and in none of
// what a sanitizer adds beside them), by which a test finds the field to patch.
std::vector<const void*> wordsHolding(void* handle, const void* value);

// Whether the platform's loader still holds the module file at `path`.
bool isLoaded(const std::string& path);

// The message of the HostError that loading `path` and running one frame
// ends in; empty when the module runs.
std::string loadError(const std::string& path);

}  // namespace module_copies
