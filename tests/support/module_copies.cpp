/*
 * Turns a good module file into damaged copies on disk and finds the places in it to patch. Bytes
 * are read, changed in memory and written to a scratch file that lasts as long as its
 * ScratchModule. For a module already loaded, wordsHolding finds where a pointer is stored, and
 * LoadedLayout takes such an address back to the linked address and then to a file offset, using
 * pieces built from the file's own headers. loadError then runs a copy through the host and hands
 * back the message.
 */
#include "module_copies.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/loaded_module/module_image.h"
#include "host/module_file/host_error.h"
#include "host/panel/panel.h"

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>
#endif

namespace module_copies {
namespace {

int processId() {
#ifdef _WIN32
    return _getpid();
#else
    return getpid();
#endif
}

// The process id keeps test programs that run at the same time out of each other's folder.
std::filesystem::path scratchFolder() {
    const auto folder =
        std::filesystem::temp_directory_path() / ("damaged_modules_" + std::to_string(processId()));
    std::filesystem::create_directories(folder);
    return folder;
}

template <typename Record>
Record recordAt(const Bytes& bytes, std::size_t at) {
    if (at + sizeof(Record) > bytes.size()) throw std::runtime_error("the good module file is too short");
    Record record;
    // Copied out, since an offset in the file need not be aligned for Record.
    std::memcpy(&record, bytes.data() + at, sizeof record);
    return record;
}

}  // namespace

Bytes readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(stream), {});
}

std::uint32_t read32(const Bytes& bytes, std::size_t at) { return recordAt<std::uint32_t>(bytes, at); }

void write32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    // The last offset allowed is size - 4: in a file of 100 bytes, 96.
    if (at + 4 > bytes.size()) throw std::runtime_error("patch beyond the module file");
    std::memcpy(bytes.data() + at, &value, 4);
}

ScratchModule::ScratchModule(const std::string& original, const std::string& label, const Bytes& bytes) {
    const std::filesystem::path source(original);
    // The label goes before the extension: a.so with label cut becomes a-cut.so. Copies alive
    // together need different labels, or they share one path.
    path_ = (scratchFolder() / (source.stem().string() + "-" + label + source.extension().string())).string();
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before anyone loads the file.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ScratchModule::~ScratchModule() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    // Removing a folder that still holds files fails, so the last copy to go takes it along.
    std::filesystem::remove(std::filesystem::path(path_).parent_path(), ignored);  // once it is empty
}

#ifdef _WIN32
LoadedLayout::LoadedLayout(const Bytes& file, void* handle)
    : loadedBase_(reinterpret_cast<std::uintptr_t>(handle)) {
    const auto dos = recordAt<IMAGE_DOS_HEADER>(file, 0);
    const auto nt = recordAt<IMAGE_NT_HEADERS32>(file, dos.e_lfanew);
    linkedBase_ = nt.OptionalHeader.ImageBase;
    // The section table follows the optional header, whose size the file header gives.
    const std::size_t sections =
        dos.e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        const auto section =
            recordAt<IMAGE_SECTION_HEADER>(file, sections + i * sizeof(IMAGE_SECTION_HEADER));
        pieces_.push_back({linkedBase_ + std::uint64_t{section.VirtualAddress}, section.SizeOfRawData,
                           section.PointerToRawData});
    }
}
#else
LoadedLayout::LoadedLayout(const Bytes& file, void* handle) {
    link_map* module = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &module) != 0) throw std::runtime_error("no link map");
    // l_addr is already the distance from linked to loaded addresses, so no linked base is read
    // from the file here.
    loadedBase_ = module->l_addr;
    const auto elf = recordAt<Elf32_Ehdr>(file, 0);
    for (std::size_t i = 0; i < elf.e_phnum; ++i) {
        const auto segment = recordAt<Elf32_Phdr>(file, elf.e_phoff + i * sizeof(Elf32_Phdr));
        if (segment.p_type == PT_LOAD)
            pieces_.push_back({segment.p_vaddr, segment.p_filesz, segment.p_offset});
    }
}
#endif

std::uint32_t LoadedLayout::linkedAddressOf(const void* address) const {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - loadedBase_ + linkedBase_);
}

// A piece at 0x2000 with file offset 0x1000 puts linked address 0x2010 at offset 0x1010.
// Zero-filled memory past a piece's file bytes has no offset and throws.
std::size_t LoadedLayout::fileOffsetOf(const void* address) const {
    const std::uint64_t linked = linkedAddressOf(address);
    for (const Piece& piece : pieces_)
        if (linked >= piece.address && linked < piece.address + piece.size)
            return static_cast<std::size_t>(piece.fileOffset + (linked - piece.address));
    throw std::runtime_error("the address lies in no part of the module file");
}

namespace {

// The module's data read whole, padding included, which the address
// sanitizer counts as out of bounds around each global.
__attribute__((no_sanitize("address"))) std::uintptr_t wordAt(std::uintptr_t at) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(at);
    std::uintptr_t word = 0;
    // Put together byte by byte, lowest first, because a memcpy could end up in the sanitizer's
    // checked version, which the attribute doesn't cover.
    for (std::size_t i = 0; i < sizeof word; ++i) word |= std::uintptr_t{bytes[i]} << (8 * i);
    return word;
}

}  // namespace

std::vector<const void*> wordsHolding(void* handle, const void* value) {
    std::vector<const void*> places;
    const host::ModuleImage image = host::loadedImageOf(handle);
    for (const host::ImageRange& range : image.ranges()) {
        if (range.executable || range.writable) continue;
        // Starts at the next multiple of 4, so 0x1001 becomes 0x1004, and stops while a whole word
        // still fits.
        for (std::uintptr_t at = (range.begin + 3) / 4 * 4; at + 4 <= range.end; at += 4)
            if (wordAt(at) == reinterpret_cast<std::uintptr_t>(value))
                places.push_back(reinterpret_cast<const void*>(at));
    }
    return places;
}

bool isLoaded(const std::string& path) {
#ifdef _WIN32
    return GetModuleHandleA(path.c_str()) != nullptr;
#else
    void* handle = dlopen(std::filesystem::absolute(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
    // A successful dlopen adds a reference even with RTLD_NOLOAD; kept, it would hold the module
    // in memory.
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
#endif
}

// An empty result means the module loaded, started and ran one frame. The prefix on other
// exceptions keeps them from passing for the host's own messages.
std::string loadError(const std::string& path) {
    try {
        host::Panel panel(path);
        panel.start();
        panel.runFrame();
    } catch (const host::HostError& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("not a HostError: ") + error.what();
    }
    return "";
}

}  // namespace module_copies
