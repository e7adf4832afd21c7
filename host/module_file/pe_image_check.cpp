/*
 * Walks the headers of a PE file held in memory, from the DOS header through the file header and
 * optional header to the section table, and returns a sentence about the first thing found wrong.
 * Each size test stands before the reads that rely on it, so the order matters: a read moved above
 * its test could follow a damaged offset out of the span.
 */
#include "host/module_file/pe_image_check.h"

#include <cstring>

#include "host/module_file/byte_records.h"
#include "host/module_file/shown_name.h"

namespace host {
namespace {

// Field offsets of the PE format, written out so that the check builds and
// can be tried on any platform.
constexpr std::size_t dosHeaderSize = 64;
constexpr std::size_t newHeaderOffsetAt = 60;  // e_lfanew
constexpr std::size_t fileHeaderSize = 20;
constexpr std::size_t sectionHeaderSize = 40;
constexpr std::uint16_t machineI386 = 0x14C;
constexpr std::uint16_t dllFlag = 0x2000;  // IMAGE_FILE_DLL
constexpr std::uint16_t optionalMagicPe32 = 0x10B;
constexpr std::size_t sizeOfHeadersAt = 60;  // in the optional header

using Offset = std::uint64_t;  // sums of file fields cannot wrap

std::string pastTheEnd(const std::string& what, Offset at, Offset size, std::size_t fileSize) {
    return what + " (" + std::to_string(size) + " bytes at byte " + std::to_string(at) +
           ") runs past the end of the file (" + std::to_string(fileSize) + " bytes)";
}

// A section's name as the file gives it, up to 8 characters shown safely,
// or its number when it has none.
std::string sectionName(std::span<const std::uint8_t> file, Offset at, Offset index) {
    // The caller has already found the whole section table inside the file, so these eight bytes
    // exist. A name of exactly eight characters has no ending zero, hence strnlen.
    const auto* text = reinterpret_cast<const char*>(file.data() + at);
    const std::string_view name(text, strnlen(text, 8));
    return name.empty() ? std::to_string(index + 1) : shownName(name);
}

}  // namespace

std::string peImageProblem(std::span<const std::uint8_t> file) {
    if (file.size() < 2 || file[0] != 'M' || file[1] != 'Z') return "it is no Windows module file";
    if (file.size() < dosHeaderSize)
        return "the file (" + std::to_string(file.size()) + " bytes) is cut short inside its DOS header";
    const Offset pe = recordAt<std::uint32_t>(file, newHeaderOffsetAt);
    // With pe at 128 the optional header starts at 152. Testing that one offset against the file
    // size covers the signature and the file header fields read below.
    const Offset optional = pe + 4 + fileHeaderSize;
    if (optional > file.size()) return pastTheEnd("its PE header", pe, 4 + fileHeaderSize, file.size());
    if (std::memcmp(file.data() + pe, "PE\0\0", 4) != 0) return "it has no PE signature";
    if (recordAt<std::uint16_t>(file, pe + 4) != machineI386) return "it is not built for 32-bit x86";
    if ((recordAt<std::uint16_t>(file, pe + 22) & dllFlag) == 0) return "it is no DLL";
    const Offset optionalSize = recordAt<std::uint16_t>(file, pe + 20);
    // At least 64 bytes, so that the four bytes read at offset 60 further down belong to the
    // optional header.
    if (optionalSize < sizeOfHeadersAt + 4) return "its optional header is too short";
    if (optional + optionalSize > file.size())
        return pastTheEnd("its optional header", optional, optionalSize, file.size());
    if (recordAt<std::uint16_t>(file, optional) != optionalMagicPe32) return "it is no 32-bit PE file";
    const Offset headers = recordAt<std::uint32_t>(file, optional + sizeOfHeadersAt);
    if (headers > file.size())
        return "its headers (" + std::to_string(headers) + " bytes) run past the end of the file (" +
               std::to_string(file.size()) + " bytes)";
    const Offset sections = optional + optionalSize;
    const Offset count = recordAt<std::uint16_t>(file, pe + 6);
    if (sections + count * sectionHeaderSize > file.size())
        return pastTheEnd("its section table", sections, count * sectionHeaderSize, file.size());
    for (Offset i = 0; i < count; ++i) {
        const Offset header = sections + i * sectionHeaderSize;
        const Offset size = recordAt<std::uint32_t>(file, header + 16);
        const Offset at = recordAt<std::uint32_t>(file, header + 20);
        // A section without file bytes passes whatever its offset says. Otherwise an offset of
        // 1024 and a size of 512 need a file of at least 1536 bytes.
        if (size != 0 && at + size > file.size())
            return pastTheEnd("its section " + sectionName(file, header, i), at, size, file.size());
    }
    return {};
}

}  // namespace host
