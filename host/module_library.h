// A gauge module file opened the way the simulator opens it: as a shared
// library whose exported data the host reads and whose bitmap resources it
// loads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

class ModuleLibrary {
public:
    // Throws HostError naming the file when it is missing or no loadable module.
    explicit ModuleLibrary(const std::string& path);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    const std::string& path() const { return path_; }
    void* symbol(const char* name) const;  // null when the module does not export it
    void* handle() const { return handle_; }

    // The bytes of bitmap resource `id` (an info header, palette and rows),
    // or nothing when the module has no such bitmap.
    std::optional<std::vector<std::uint8_t>> bitmap(int id) const;
    // Every bitmap id the module holds.
    std::vector<int> bitmapIds() const;

private:
    std::string path_;
    void* handle_ = nullptr;
    struct Resources;
    Resources* resources_ = nullptr;
};

}  // namespace host
