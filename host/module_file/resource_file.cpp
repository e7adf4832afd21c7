/*
 * Steps through the entries of a compiled resource file and copies out the data of each bitmap
 * that has an integer id. Every entry starts with its data size and header size, and these two
 * lead to the next entry. Damage anywhere in the walk discards the table and returns a message
 * instead.
 */
#include "host/module_file/resource_file.h"

#include <cstring>

#include "host/module_file/byte_records.h"

namespace host {
namespace {

constexpr std::uint16_t bitmapType = 2;  // RT_BITMAP
// Two 4-byte sizes and two 4-byte ordinals. Refusing less also keeps the walk moving forward, even
// over an entry without data.
constexpr std::uint64_t smallestHeader = 16;

// A type or name field: 0xFFFF then a 16-bit ordinal, or a zero-ended UTF-16
// string. Returns the ordinal, or -1 for a string; advances `at`.
int readNameOrOrdinal(std::span<const std::uint8_t> header, std::size_t& at, bool& ok) {
    // A string gives -1 as well, so failure is told through `ok`. It is only cleared here, which
    // lets the caller read both fields and test once.
    if (at + 2 > header.size()) return ok = false, -1;
    if (recordAt<std::uint16_t>(header, at) == 0xFFFF) {
        if (at + 4 > header.size()) return ok = false, -1;
        const int ordinal = recordAt<std::uint16_t>(header, at + 2);
        at += 4;
        return ordinal;
    }
    while (at + 2 <= header.size() && recordAt<std::uint16_t>(header, at) != 0) at += 2;
    // The loop stops at the ending zero or at the end of the header; only the first leaves two
    // bytes here.
    if (at + 2 > header.size()) return ok = false, -1;
    at += 2;
    return -1;
}

}  // namespace

std::variant<BitmapTable, std::string> readBitmapResources(std::span<const std::uint8_t> file) {
    BitmapTable bitmaps;
    // 64 bits: a data size near 4 GiB must not wrap the sum back inside the file.
    std::uint64_t at = 0;
    for (int entry = 1; at + 8 <= file.size(); ++entry) {
        const std::uint64_t dataSize = recordAt<std::uint32_t>(file, at);
        const std::uint64_t headerSize = recordAt<std::uint32_t>(file, at + 4);
        const auto damaged = [&](const std::string& what) {
            return "damaged resource entry " + std::to_string(entry) + " at byte " + std::to_string(at) +
                   ": " + what;
        };
        const auto pastTheEnd = [&](const char* part, std::uint64_t size) {
            return damaged(std::string(part) + " of " + std::to_string(size) +
                           " bytes runs past the end of the resources (" + std::to_string(file.size()) +
                           " bytes)");
        };
        if (headerSize < smallestHeader)
            return damaged("its header of " + std::to_string(headerSize) + " bytes is too short");
        if (at + headerSize > file.size()) return pastTheEnd("its header", headerSize);
        if (at + headerSize + dataSize > file.size()) return pastTheEnd("its data", dataSize);
        const auto header = file.subspan(at, headerSize);
        std::size_t field = 8;
        bool ok = true;
        const int type = readNameOrOrdinal(header, field, ok);
        const int name = readNameOrOrdinal(header, field, ok);
        if (!ok) return damaged("its type or name runs past its header");
        if (type == bitmapType && name >= 0) {
            const auto data = file.subspan(at + headerSize, dataSize);
            // A repeated id replaces the data of the earlier entry.
            bitmaps[name].assign(data.begin(), data.end());
        }
        at += headerSize + dataSize;
        // Entries start on 4-byte boundaries: 45 becomes 48, and 48 stays.
        at = (at + 3) & ~std::uint64_t{3};
    }
    return bitmaps;
}

}  // namespace host
