/*
 * Locates the table's bytes in the file once, on construction, and then hands out names as views
 * into them, so the file buffer must outlive the names.
 */
#include "host/module_file/elf_string_table.h"

#include <cstring>

namespace host {

ElfStringTable::ElfStringTable(std::span<const std::uint8_t> file, const ElfLoadSegments& segments,
                               std::uint64_t address, std::uint64_t size)
    : size_(size) {
    if (const auto at = segments.fileOffsetOf(address, size)) bytes_ = file.subspan(*at, size);
}

std::optional<std::string_view> ElfStringTable::at(std::uint64_t offset) const {
    if (offset >= size_) return std::nullopt;
    // A table in memory the file does not fill reads as zeros: empty names.
    if (bytes_.empty()) return std::string_view();
    const auto* begin = reinterpret_cast<const char*>(bytes_.data()) + offset;
    // The search stops at the table's end: in a 10-byte table, offset 8 leaves 2 bytes, and a name
    // without a NUL among them is refused.
    const void* end = std::memchr(begin, 0, bytes_.size() - offset);
    if (end == nullptr) return std::nullopt;
    return std::string_view(begin, static_cast<const char*>(end));
}

std::string ElfStringTable::nameProblem(std::uint64_t offset) const {
    if (at(offset)) return {};
    const std::string table = "its string table (DT_STRSZ " + std::to_string(size_) + ")";
    // at() gives nothing for two reasons; the offset tells which.
    if (offset >= size_) return "at " + std::to_string(offset) + ", outside " + table;
    return "at " + std::to_string(offset) + ", which runs without its NUL byte to the end of " + table;
}

}  // namespace host
