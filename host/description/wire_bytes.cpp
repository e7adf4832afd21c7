/*
 * Turns values into bytes and back, the writer appending to its buffer and the reader moving a
 * position through a span it does not own. The reader's fixed-size reads and texts all go through
 * its `bytes`, the one place where the position advances, so the check there covers them. Reads
 * must follow the order of the writes, as the bytes carry no types.
 */
#include "host/description/wire_bytes.h"

#include <bit>
#include <cstring>

namespace host {

void WireWriter::bytes(const void* data, std::size_t size) {
    const auto* from = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), from, from + size);
}

void WireWriter::u32(std::uint32_t value) {
    // Shifts give the lowest byte first whatever the machine's own order: 0x01020304 goes out as
    // 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<std::uint8_t>(value >> shift));
}

void WireWriter::u64(std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) out_.push_back(static_cast<std::uint8_t>(value >> shift));
}

void WireWriter::f64(double value) { u64(std::bit_cast<std::uint64_t>(value)); }

void WireWriter::text(const std::string& value) {
    size(value.size());
    bytes(value.data(), value.size());
}

std::string WireReader::named(const char* what) const {
    // With the place "element 3", a read of "the angle" is named "element 3 the angle".
    return place_.empty() ? std::string(what) : place_ + " " + what;
}

void WireReader::fail(const std::string& problem) const {
    throw WireError(place_.empty() ? problem : place_ + ": " + problem);
}

std::span<const std::uint8_t> WireReader::bytes(std::size_t size, const char* what) {
    // Compared with what is left rather than by adding to the position, which a huge size could
    // overflow. The position thus never passes the end, and `left` cannot wrap.
    if (size > left())
        throw WireError("cut short in " + named(what) + ": " + std::to_string(size) + " bytes wanted, " +
                        std::to_string(left()) + " left");
    const auto part = in_.subspan(at_, size);
    at_ += size;
    // A view into the input, valid only as long as the caller's bytes are.
    return part;
}

std::uint8_t WireReader::u8(const char* what) { return bytes(1, what)[0]; }

bool WireReader::flag(const char* what) {
    const std::uint8_t value = u8(what);
    if (value > 1) throw WireError(named(what) + " is " + std::to_string(value) + ", neither 0 nor 1");
    return value == 1;
}

std::uint32_t WireReader::u32(const char* what) {
    const auto part = bytes(4, what);
    std::uint32_t value = 0;
    // Goes from the last byte to the first, so that the first ends up lowest, mirroring the
    // writer.
    for (int i = 3; i >= 0; --i) value = value << 8 | part[static_cast<std::size_t>(i)];
    return value;
}

std::uint64_t WireReader::u64(const char* what) {
    const auto part = bytes(8, what);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | part[static_cast<std::size_t>(i)];
    return value;
}

void WireReader::f64(double& value, const char* what) {
    const std::uint64_t bits = u64(what);
    std::memcpy(&value, &bits, sizeof value);
}

std::size_t WireReader::size(const char* what, std::uint64_t limit, std::size_t itemBytes) {
    const std::uint64_t value = u64(what);
    if (value > limit)
        throw WireError(named(what) + " is " + std::to_string(value) + ", more than the " +
                        std::to_string(limit) + " allowed");
    // Divides rather than multiplies, as a large count times the item size could overflow. With 20
    // bytes left and items of 9, a count of 2 passes and 3 fails. An item size of 0 skips this
    // check, and the caller's next reads find the shortage.
    if (itemBytes > 0 && value > left() / itemBytes)
        throw WireError("cut short in " + named(what) + ": " + std::to_string(value) + " items of at least " +
                        std::to_string(itemBytes) + " bytes, " + std::to_string(left()) + " bytes left");
    return static_cast<std::size_t>(value);
}

std::string WireReader::text(const char* what, std::uint64_t limit) {
    const std::size_t length = size(what, limit);
    // Checks the length against the bytes left before the string is allocated, so a false length
    // costs no memory.
    const auto part = bytes(length, what);
    if (std::memchr(part.data(), 0, part.size()) != nullptr)
        throw WireError(named(what) + " holds a zero byte");
    return std::string(part.begin(), part.end());
}

void WireReader::expectEnd(const char* what) const {
    if (left() != 0)
        throw WireError(std::to_string(left()) + " bytes follow the end of " + std::string(what));
}

}  // namespace host
