// Native modules are shared objects; their bitmaps travel inside the file
// as a compiled resource file in a section of its own. The file is checked
// whole before the dynamic loader sees it.
#include <dlfcn.h>

#include <filesystem>

#include "host/loaded_module/module_library.h"
#include "host/module_file/elf_image_check.h"
#include "host/module_file/host_error.h"
#include "host/module_file/module_file.h"
#include "host/module_file/resource_file.h"

namespace host {
namespace {

BitmapTable bitmapsOf(const std::string& path, const std::vector<std::uint8_t>& file) {
    auto checked = checkElfImage(file);
    if (auto* problem = std::get_if<std::string>(&checked))
        throw HostError(path + ": not a loadable module: " + *problem);
    const ElfSection* section = std::get<ElfImage>(checked).section(resourceSectionName);
    if (section == nullptr)
        throw HostError(path + ": has no " + std::string(resourceSectionName) +
                        " section, which holds the module's bitmaps");
    auto table = readBitmapResources(section->bytes);
    if (auto* problem = std::get_if<std::string>(&table))
        throw HostError(path + ": " + resourceSectionName + " section: " + *problem);
    return std::move(std::get<BitmapTable>(table));
}

}  // namespace

struct ModuleLibrary::Resources {
    BitmapTable bitmaps;
};

void ModuleLibrary::Closer::operator()(void* handle) const {
    closeTraced(trace, [&] { dlclose(handle); });
}

ModuleLibrary::ModuleLibrary(const std::string& path, CallTrace* trace)
    : path_(path), resources_(std::make_unique<Resources>()), handle_(nullptr, Closer{trace}) {
    std::error_code error;
    checkModuleFileKind(path);
    // A name without a slash would send dlopen searching the library path
    // for another file of that name: always hand it the file itself.
    const std::string file = std::filesystem::absolute(path, error).string();
    if (file.empty()) throw HostError(path + ": no such module file");
    resources_->bitmaps = bitmapsOf(path, readModuleFile(path));
    handle_.reset(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw HostError(path + ": not a loadable module: the dynamic loader refuses it (" +
                        (reason ? reason : "unknown reason") + ")");
    }
    image_ = loadedImageOf(handle_.get());
    if (image_.ranges().empty()) throw HostError(path + ": the loader shows none of the module's segments");
}

ModuleLibrary::~ModuleLibrary() = default;

void* ModuleLibrary::symbol(const char* name) const { return dlsym(handle_.get(), name); }

BitmapBytes ModuleLibrary::bitmap(int id) const {
    const auto found = resources_->bitmaps.find(id);
    if (found == resources_->bitmaps.end()) return {{}, lacksBitmap};
    return {found->second, {}};
}

std::vector<int> ModuleLibrary::bitmapIds() const {
    std::vector<int> ids;
    for (const auto& [id, bytes] : resources_->bitmaps) ids.push_back(id);
    return ids;
}

}  // namespace host
