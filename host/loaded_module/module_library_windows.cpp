// On Windows a module is a DLL and its bitmaps are its own resources, found
// through the module handle as the simulator finds them. The file is
// checked whole before the loader sees it.
#include <windows.h>

#include <filesystem>

#include "host/loaded_module/module_library.h"
#include "host/module_file/host_error.h"
#include "host/module_file/module_file.h"
#include "host/module_file/pe_image_check.h"

namespace host {

// Empty because the bitmaps stay in the loaded DLL, yet defined because the unique_ptr member
// needs a complete type to destroy.
struct ModuleLibrary::Resources {};

namespace {

std::string lastErrorText() {
    // Read before any other call can overwrite the thread's last error.
    const DWORD code = GetLastError();
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                   sizeof text, nullptr);
    std::string result = text;
    // System messages end in a line break, which would split the sentence this text is put into.
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
        result.pop_back();
    return "error " + std::to_string(code) + (result.empty() ? "" : ": " + result);
}

BOOL CALLBACK collectBitmapId(HMODULE, LPCSTR, LPSTR name, LONG_PTR list) {
    // Bitmaps are asked for by number, so resources named by a string are passed over; returning
    // TRUE keeps the enumeration going.
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<int>*>(list)->push_back(
            static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

}  // namespace

void ModuleLibrary::Closer::operator()(void* handle) const {
    // FreeLibrary can run the DLL's own exit code, so the trace must show `unloading` meanwhile.
    closeTraced(trace, [&] { FreeLibrary(static_cast<HMODULE>(handle)); });
}

ModuleLibrary::ModuleLibrary(const std::string& path, CallTrace* trace)
    : path_(path), handle_(nullptr, Closer{trace}) {
    if (const std::string problem = peImageProblem(readModuleFile(path)); !problem.empty())
        throw HostError(path + ": not a loadable module: " + problem);
    // Keeps a failed load from stopping the host behind a Windows dialog box; the previous mode is
    // put back right after.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_.reset(LoadLibraryA(path.c_str()));
    // Taken before SetErrorMode runs, which could disturb the last error.
    const std::string reason = handle_ == nullptr ? lastErrorText() : "";
    SetErrorMode(previous);
    if (handle_ == nullptr)
        throw HostError(path + ": not a loadable module: Windows refuses to load it (" + reason + ")");
    image_ = loadedImageOf(handle_.get());
    // handle_ already owns the library here, so throwing also unloads it.
    if (image_.ranges().empty()) throw HostError(path + ": the module's PE headers cannot be read");
}

ModuleLibrary::~ModuleLibrary() = default;

void* ModuleLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle()), name));
}

BitmapBytes ModuleLibrary::bitmap(int id) const {
    const auto module = static_cast<HMODULE>(handle());
    // The id travels in the name argument as an integer resource, the same form that
    // collectBitmapId recognises.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // RT_BITMAP
    if (found == nullptr) return {{}, lacksBitmap};
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const auto* bytes = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    // The resource directory gives both: a damaged one may lead anywhere.
    if (bytes == nullptr || !image_.holds(bytes, size, Access::read))
        return {{}, "whose resource data lies outside the module"};
    // Copied out, so the result stays valid after the library is unloaded.
    return {std::vector<std::uint8_t>(bytes, bytes + size), {}};
}

std::vector<int> ModuleLibrary::bitmapIds() const {
    std::vector<int> ids;
    // The list's address passes through the callback's integer parameter and is used only during
    // this call.
    EnumResourceNamesA(static_cast<HMODULE>(handle()), MAKEINTRESOURCEA(2), collectBitmapId,
                       reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

}  // namespace host
