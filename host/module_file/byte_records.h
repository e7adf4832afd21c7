// A fixed-layout record copied out of a file's bytes, whatever their
// alignment. The caller has checked that the record lies inside them.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace host {

template <typename Record>
Record recordAt(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    Record record;
    std::memcpy(&record, bytes.data() + at, sizeof record);
    return record;
}

}  // namespace host
