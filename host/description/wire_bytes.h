// The primitives of the descriptions' wire form: little-endian words,
// doubles by their bits, and every size and count as 64 bits. The reader
// checks each read against the bytes left and throws WireError naming what
// it was reading and where.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

struct WireError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class WireWriter {
public:
    void bytes(const void* data, std::size_t size);
    void u8(std::uint8_t value) { out_.push_back(value); }
    void u32(std::uint32_t value);
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void u64(std::uint64_t value);
    void f64(double value);
    void size(std::size_t value) { u64(value); }
    void text(const std::string& value);  // its length, then its bytes

    const std::vector<std::uint8_t>& data() const { return out_; }
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

class WireReader {
public:
    explicit WireReader(std::span<const std::uint8_t> in) : in_(in) {}

    // Each names what it reads, for the error of an input cut short.
    std::span<const std::uint8_t> bytes(std::size_t size, const char* what);
    std::uint8_t u8(const char* what);
    bool flag(const char* what);  // 0 or 1
    std::uint32_t u32(const char* what);
    std::int32_t i32(const char* what) { return static_cast<std::int32_t>(u32(what)); }
    std::uint64_t u64(const char* what);
    // Into `value` through memory: a double returned by value passes the
    // x87 stack on i386, which quiets a signalling NaN's bits.
    void f64(double& value, const char* what);
    // A size or count of at most `limit`; each item of a counted list takes
    // at least `itemBytes`, so that a count is never believed beyond what the
    // bytes left could hold.
    std::size_t size(const char* what, std::uint64_t limit, std::size_t itemBytes = 0);
    // Its length of at most `limit` bytes, then its bytes, none of them zero.
    std::string text(const char* what, std::uint64_t limit);

    std::size_t left() const { return in_.size() - at_; }
    void expectEnd(const char* what) const;
    // Where the reads that follow are, for their errors ("element 3").
    void setPlace(std::string place) { place_ = std::move(place); }
    [[noreturn]] void fail(const std::string& problem) const;

private:
    std::string named(const char* what) const;
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    std::string place_;
};

}  // namespace host
