// Watches what a module may not write in the records it handed our host:
// the image-flag bits other than Hidden, the words the host owns, and every
// part of its variable records but what the host itself wrote there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/panel/panel.h"

namespace fuzz {

struct ByteSpan {
    std::size_t at;
    std::size_t size;
};

class RecordWatch {
public:
    // Takes the records as they stand once the gauge is installed and
    // initialized, with the calls of that still in the panel's log.
    explicit RecordWatch(const host::Panel& panel);
    // The tokens that the elements' and the registered variables name.
    const std::vector<std::int32_t>& tokens() const { return tokens_; }

    // Marks the start of a stretch of module code (a frame, a click): clears
    // the panel's log and notes the variable values as they stand.
    void begin(host::Panel& panel);
    // What the module wrote where it may not since `begin`, one text each.
    // The panel's store gives what the host wrote into the values.
    std::vector<std::string> problems(host::Panel& panel);

private:
    using Bytes = std::vector<std::uint8_t>;
    struct Element {
        const gauge::ElementHeader* record;
        std::string name;
        std::uint32_t fixedFlags;  // the image flags without Hidden
        std::vector<ByteSpan> hostOwned;
        std::vector<Bytes> hostOwnedBytes;
    };
    struct Variable {
        const gauge::ModuleVariable* record;
        std::string name;
        bool refreshedByUpdate;               // an element's own, refreshed at every update
        std::array<std::uint8_t, 8> binding;  // host word and type, written when bound
        std::array<std::uint8_t, 8> value;
        std::array<std::uint8_t, 8> previous;
    };
    void watchVariable(const gauge::ModuleVariable* record, std::string name, bool refreshedByUpdate);

    std::vector<Element> elements_;
    std::vector<Variable> variables_;
    std::vector<std::int32_t> tokens_;
};

}  // namespace fuzz
