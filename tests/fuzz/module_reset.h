// Keeps a gauge module loaded for the whole fuzzing run and puts its
// writable memory back as it was right after loading, before each input:
// every input then meets the module as if newly loaded (its state, its
// records), while its coverage counters, libFuzzer's or gcov's, go on
// counting in a library that is never unloaded. The module allocates nothing and starts
// no threads, so its writable segments are all of its state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

class ModuleReset {
public:
    explicit ModuleReset(const std::string& path);  // loads the module or ends the run
    void restore() const;

private:
    struct Range {
        std::uint8_t* start;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Range> ranges_;
};

}  // namespace fuzz
