// Native modules are shared objects; their bitmaps travel inside the file
// as a compiled resource file in a section of its own.
#include <dlfcn.h>

#include <filesystem>

#include "host_error.h"
#include "module_library.h"
#include "resource_file.h"

namespace host {

struct ModuleLibrary::Resources {
    BitmapTable bitmaps;
    std::string problem;  // why there are none, if so
};

ModuleLibrary::ModuleLibrary(const std::string& path) : path_(path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) throw HostError(path + ": no such module file");
    // A name without a slash would send dlopen searching the library path
    // for another file of that name: always hand it the file itself.
    const std::string file = std::filesystem::absolute(path, error).string();
    if (file.empty()) throw HostError(path + ": no such module file");
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw HostError(path + ": not a loadable module (" + (reason ? reason : "unknown reason") + ")");
    }
    resources_ = new Resources;
    auto section = readElfSection(path, resourceSectionName);
    if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&section)) {
        auto table = readBitmapResources(*bytes);
        if (auto* bitmaps = std::get_if<BitmapTable>(&table))
            resources_->bitmaps = std::move(*bitmaps);
        else
            resources_->problem = std::get<std::string>(table);
    } else {
        resources_->problem = std::get<std::string>(section);
    }
}

ModuleLibrary::~ModuleLibrary() {
    delete resources_;
    if (handle_ != nullptr) dlclose(handle_);
}

void* ModuleLibrary::symbol(const char* name) const { return dlsym(handle_, name); }

std::optional<std::vector<std::uint8_t>> ModuleLibrary::bitmap(int id) const {
    const auto found = resources_->bitmaps.find(id);
    if (found == resources_->bitmaps.end()) return std::nullopt;
    return found->second;
}

std::vector<int> ModuleLibrary::bitmapIds() const {
    std::vector<int> ids;
    for (const auto& [id, bytes] : resources_->bitmaps) ids.push_back(id);
    return ids;
}

}  // namespace host
