// A DLL's image is what its PE headers describe from the module handle,
// its load address: the headers, then each section with its own rights,
// all within SizeOfImage.
#include <windows.h>

#include <algorithm>

#include "host/loaded_module/module_image.h"

namespace host {

ModuleImage loadedImageOf(void* handle) {
    const auto base = reinterpret_cast<std::uintptr_t>(handle);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(handle);
    if (dos == nullptr || dos->e_magic != IMAGE_DOS_SIGNATURE) return ModuleImage{};
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return ModuleImage{};
    const std::uintptr_t imageEnd = base + nt->OptionalHeader.SizeOfImage;
    const auto clipped = [&](std::uintptr_t at) { return std::min(at, imageEnd); };

    std::vector<ImageRange> ranges{{base, clipped(base + nt->OptionalHeader.SizeOfHeaders), false, false}};
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const DWORD rights = section->Characteristics;
        if ((rights & IMAGE_SCN_MEM_READ) == 0) continue;
        const DWORD size =
            section->Misc.VirtualSize != 0 ? section->Misc.VirtualSize : section->SizeOfRawData;
        const std::uintptr_t begin = clipped(base + section->VirtualAddress);
        ranges.push_back({begin, clipped(begin + size), (rights & IMAGE_SCN_MEM_WRITE) != 0,
                          (rights & IMAGE_SCN_MEM_EXECUTE) != 0});
    }
    return ModuleImage(std::move(ranges));
}

}  // namespace host
