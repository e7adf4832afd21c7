// A shared object's image is its loadable segments, placed at the load bias
// that the dynamic loader chose. The part that the loader makes read-only
// after relocation (RELRO) counts as read-only.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "host/loaded_module/module_image.h"

namespace host {
namespace {

struct Search {
    const link_map* module = nullptr;
    std::vector<ImageRange> ranges;
    std::uintptr_t relroBegin = 0;
    std::uintptr_t relroEnd = 0;
};

int collectSegments(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<Search*>(data);
    if (info->dlpi_addr != search.module->l_addr || info->dlpi_name == nullptr ||
        std::strcmp(info->dlpi_name, search.module->l_name) != 0)
        return 0;
    for (std::size_t i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_R) != 0)
            search.ranges.push_back(ImageRange{begin, begin + segment.p_memsz, (segment.p_flags & PF_W) != 0,
                                               (segment.p_flags & PF_X) != 0});
        if (segment.p_type == PT_GNU_RELRO) {
            // The loader protects whole pages from the one that holds the start.
            const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
            search.relroBegin = begin / page * page;
            search.relroEnd = begin + segment.p_memsz;
        }
    }
    return 1;
}

// Splits the writable ranges at the RELRO part, which becomes read-only.
std::vector<ImageRange> withoutRelro(const std::vector<ImageRange>& ranges, std::uintptr_t begin,
                                     std::uintptr_t end) {
    std::vector<ImageRange> result;
    for (const ImageRange& range : ranges) {
        if (!range.writable || end <= range.begin || range.end <= begin) {
            result.push_back(range);
            continue;
        }
        if (range.begin < begin) result.push_back({range.begin, begin, true, range.executable});
        result.push_back({std::max(range.begin, begin), std::min(range.end, end), false, range.executable});
        if (end < range.end) result.push_back({end, range.end, true, range.executable});
    }
    return result;
}

}  // namespace

ModuleImage loadedImageOf(void* handle) {
    Search search;
    link_map* module = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &module) != 0 || module == nullptr) return ModuleImage{};
    search.module = module;
    dl_iterate_phdr(collectSegments, &search);
    return ModuleImage(withoutRelro(search.ranges, search.relroBegin, search.relroEnd));
}

}  // namespace host
