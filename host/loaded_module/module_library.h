// A gauge module file opened the way the simulator opens it: as a shared
// library whose exported data the host reads and whose bitmap resources it
// loads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/loaded_module/call_trace.h"
#include "host/loaded_module/module_image.h"

namespace host {

// A bitmap resource's bytes (an info header, palette and rows), or, with the
// bytes empty, why there are none: "which the module lacks" or the damage.
struct BitmapBytes {
    std::vector<std::uint8_t> bytes;
    std::string problem;
};

class ModuleLibrary {
public:
    // Throws HostError naming the file when it is missing, damaged or no
    // loadable module; nothing stays loaded then. A trace, if given,
    // follows the library's close as the module's unloading.
    explicit ModuleLibrary(const std::string& path, CallTrace* trace = nullptr);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    const std::string& path() const { return path_; }
    void* symbol(const char* name) const;  // null when the module does not export it
    void* handle() const { return handle_.get(); }
    // Where the loaded module lies, for checking the pointers of its records.
    const ModuleImage& image() const { return image_; }

    BitmapBytes bitmap(int id) const;
    // Every bitmap id the module holds.
    std::vector<int> bitmapIds() const;

private:
    struct Closer {
        CallTrace* trace = nullptr;
        void operator()(void* handle) const;
    };
    struct Resources;

    std::string path_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<void, Closer> handle_;
    ModuleImage image_;
};

inline constexpr const char* lacksBitmap = "which the module lacks";

}  // namespace host
