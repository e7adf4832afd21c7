// The records that the host has found in a module, by address. A record
// laid over another would have the host write into the other one (a gauge
// header, a list, another element) where it writes its own words, so every
// new record must keep clear of those found before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace host {

class RecordMap {
public:
    // The name of a record that the `size` bytes at `at` overlap, or empty.
    std::string overlapping(const void* at, std::size_t size) const;
    void add(const void* at, std::size_t size, std::string name);
    void clear() { records_.clear(); }

private:
    struct Record {
        std::uintptr_t end;
        std::string name;
    };
    std::map<std::uintptr_t, Record> records_;  // by start
};

}  // namespace host
