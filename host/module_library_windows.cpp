// On Windows a module is a DLL and its bitmaps are its own resources, found
// through the module handle as the simulator finds them.
#include <windows.h>

#include <filesystem>

#include "host_error.h"
#include "module_library.h"

namespace host {

// Nothing to hold: the bitmap lookups go through handle_, and resources_ stays null.
struct ModuleLibrary::Resources {};

namespace {

// Call this directly after the failed call, since another system call may replace the thread's
// error code.
std::string lastErrorText() {
    const DWORD code = GetLastError();
    char text[256] = {};
    // System messages may contain inserts such as %1, for which there are no arguments here. When
    // no message is found, the text stays empty and the result is the number alone, as in "error
    // 126".
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                   sizeof text, nullptr);
    std::string result = text;
    // System messages end in a line break, which would split the sentence this text is put into.
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
        result.pop_back();
    return "error " + std::to_string(code) + (result.empty() ? "" : ": " + result);
}

// `list` is the vector that bitmapIds passes through the enumeration. Bitmaps named by a string
// are left out, and TRUE asks for the next one.
BOOL CALLBACK collectBitmapId(HMODULE, LPCSTR, LPSTR name, LONG_PTR list) {
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<int>*>(list)->push_back(
            static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

}  // namespace

ModuleLibrary::ModuleLibrary(const std::string& path) : path_(path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) throw HostError(path + ": no such module file");
    // Keeps Windows from stopping the host with a message box over a broken module. The mode
    // belongs to the whole process, so it is put back before the throw.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_ = LoadLibraryA(path.c_str());
    const std::string reason = handle_ == nullptr ? lastErrorText() : "";
    SetErrorMode(previous);
    if (handle_ == nullptr) throw HostError(path + ": not a loadable module (" + reason + ")");
}

ModuleLibrary::~ModuleLibrary() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* ModuleLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::optional<std::vector<std::uint8_t>> ModuleLibrary::bitmap(int id) const {
    const auto module = static_cast<HMODULE>(handle_);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // RT_BITMAP
    if (found == nullptr) return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const auto* bytes = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    if (bytes == nullptr) return std::nullopt;
    // The locked bytes belong to the loaded module, so the caller gets a copy that outlives it.
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

std::vector<int> ModuleLibrary::bitmapIds() const {
    std::vector<int> ids;
    EnumResourceNamesA(static_cast<HMODULE>(handle_), MAKEINTRESOURCEA(2), collectBitmapId,
                       reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

}  // namespace host
