/*
 * Finds module writes into host-owned memory by comparing the bytes of the watched records with
 * what the host alone would have left there. The constructor copies the host's spans of each
 * element and collects the variables, from the elements by fixed offset and from the
 * initializeVariable calls still in the panel's log. After that, `begin` clears the log and notes
 * the values, module code runs, and `problems` counts the host's writes in the log to work out the
 * bytes to expect. Records are kept by address, so they must outlive the watch.
 */
#include "record_watch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fuzz {
namespace {

using Bytes8 = std::array<std::uint8_t, 8>;

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

const std::uint8_t* bytesOf(const void* record) { return static_cast<const std::uint8_t*>(record); }

// Values are compared as raw bytes, so a NaN equals its own copy and 0.0 differs from -0.0;
// comparing doubles would get both the other way round.
Bytes8 wordsAt(const gauge::ModuleVariable* record, std::size_t at) {
    Bytes8 bytes;
    std::memcpy(bytes.data(), bytesOf(record) + at, bytes.size());
    return bytes;
}

// Eight bytes from the host word on take in the type as well, so one comparison covers both.
constexpr std::size_t bindingAt = offsetof(gauge::ModuleVariable, hostWord);
constexpr std::size_t valueAt = offsetof(gauge::ModuleVariable, value);
constexpr std::size_t previousAt = offsetof(gauge::ModuleVariable, previousValue);

// The words of each record kind that belong to the host, by byte offset.
constexpr ByteSpan headerHostWords[] = {{offsetof(gauge::ElementHeader, hostWords), 8},
                                        {offsetof(gauge::ElementHeader, hostWord), 4}};

// Starts from the two header spans that the kinds share and adds the kind's own, so a needle gives
// three spans and an icon, which falls to the default, just the two.
std::vector<ByteSpan> hostOwnedSpans(int kind) {
    std::vector<ByteSpan> spans(std::begin(headerHostWords), std::end(headerHostWords));
    switch (kind) {
        case gauge::staticImageKind:
            spans.push_back({offsetof(gauge::StaticImageElement, hostWords), 20});
            break;
        case gauge::needleKind:
            spans.push_back({offsetof(gauge::NeedleElement, hostWords), 112});
            break;
        case gauge::spriteKind:
            spans.push_back({offsetof(gauge::SpriteElement, hostWords), 124});
            break;
        case gauge::stringKind:
            // Just the four bytes of the address are watched, not the text it leads to.
            spans.push_back({offsetof(gauge::StringElement, textBuffer), 4});
            break;
        default:
            break;
    }
    return spans;
}

// The variable records embedded in an element, with their byte offsets.
std::vector<std::size_t> variableOffsets(int kind) {
    switch (kind) {
        case gauge::needleKind:
            return {offsetof(gauge::NeedleElement, variable)};
        case gauge::iconKind:
            return {offsetof(gauge::IconElement, variable)};
        case gauge::stringKind:
            return {offsetof(gauge::StringElement, variables[0]),
                    offsetof(gauge::StringElement, variables[1]),
                    offsetof(gauge::StringElement, variables[2])};
        case gauge::spriteKind:
            // These are offsets of whole members that are later read as variable records, so the
            // variable has to stand first inside each of them.
            return {offsetof(gauge::SpriteElement, x), offsetof(gauge::SpriteElement, y),
                    offsetof(gauge::SpriteElement, rotation)};
        default:
            return {};
    }
}

// A null argument counts each call of the operation; otherwise the call's first argument must be
// the record's address.
std::size_t callsOf(const host::Panel& panel, host::Operation operation, const void* argument) {
    return static_cast<std::size_t>(
        std::count_if(panel.calls().begin(), panel.calls().end(), [&](const host::ServiceCall& call) {
            return call.operation == operation &&
                   (argument == nullptr || call.arguments[0] == reinterpret_cast<std::uintptr_t>(argument));
        }));
}

// What the host writes into a variable record's value field for its token now.
Bytes8 storeValue(host::Panel& panel, std::int32_t token) {
    // Letting the store fill a scratch record with the same token gives the bytes after the host's
    // own conversion, so that conversion is not repeated here.
    gauge::ModuleVariable scratch{token, 0, 0, 0.0, 0.0};
    panel.variables().write(scratch);
    return wordsAt(&scratch, valueAt);
}

}  // namespace

RecordWatch::RecordWatch(const host::Panel& panel) {
    const auto& installed = panel.elements();
    for (std::size_t i = 0; i < installed.size(); ++i) {
        const auto* record = installed[i].record;
        Element element{record,
                        "element " + std::to_string(i + 1) + " (" + host::kindName(record->kind) +
                            ", resource " + std::to_string(record->resourceId) + ")",
                        record->imageFlags & ~gauge::hiddenFlag,
                        {},
                        {}};
        for (const auto& span : hostOwnedSpans(record->kind)) {
            element.hostOwned.push_back(span);
            element.hostOwnedBytes.emplace_back(bytesOf(record) + span.at,
                                                bytesOf(record) + span.at + span.size);
        }
        for (const std::size_t at : variableOffsets(record->kind))
            watchVariable(reinterpret_cast<const gauge::ModuleVariable*>(bytesOf(record) + at),
                          "the variable at byte " + std::to_string(at) + " of " + element.name, true);
        elements_.push_back(std::move(element));
    }
    // Counts the calls, not the records kept: a record that is already watched still takes a
    // number, so the names stay in step with the log.
    int registered = 0;
    for (const auto& call : panel.calls()) {
        if (call.operation != host::Operation::initializeVariable) continue;
        const auto* record = reinterpret_cast<const gauge::ModuleVariable*>(call.arguments[0]);
        watchVariable(record,
                      "registered variable " + std::to_string(++registered) + " (token " +
                          std::to_string(record->token) + ")",
                      false);
    }
    for (const Variable& variable : variables_)
        if (variable.record->token != 0) tokens_.push_back(variable.record->token);
    // `unique` drops equal neighbours alone, so the sort has to come first: 65, 2, 65 becomes 2,
    // 65, 65 and then 2, 65.
    std::sort(tokens_.begin(), tokens_.end());
    tokens_.erase(std::unique(tokens_.begin(), tokens_.end()), tokens_.end());
}

// The first sighting of an address wins. The constructor takes the elements' variables first, so
// one that is also registered keeps its element's name and still counts as refreshed by updates.
void RecordWatch::watchVariable(const gauge::ModuleVariable* record, std::string name,
                                bool refreshedByUpdate) {
    for (const Variable& known : variables_)
        if (known.record == record) return;
    variables_.push_back({record, std::move(name), refreshedByUpdate, wordsAt(record, bindingAt),
                          wordsAt(record, valueAt), wordsAt(record, previousAt)});
}

// Clearing the log and noting the values belong together, because `problems` counts the writes
// since this snapshot. Flags, host spans and bindings are not noted again, so a change to them is
// reported after later stretches too, for as long as the bytes differ.
void RecordWatch::begin(host::Panel& panel) {
    panel.clearCalls();
    for (Variable& variable : variables_) {
        variable.value = wordsAt(variable.record, valueAt);
        variable.previous = wordsAt(variable.record, previousAt);
    }
}

std::vector<std::string> RecordWatch::problems(host::Panel& panel) {
    std::vector<std::string> found;
    for (const Element& element : elements_) {
        // Hidden is masked out on both sides of the comparison, so the module may switch it
        // freely.
        const std::uint32_t flags = element.record->imageFlags & ~gauge::hiddenFlag;
        if (flags != element.fixedFlags)
            found.push_back(element.name + ": image flags other than Hidden changed from " +
                            hex(element.fixedFlags) + " to " + hex(flags));
        for (std::size_t i = 0; i < element.hostOwned.size(); ++i) {
            const ByteSpan span = element.hostOwned[i];
            if (std::memcmp(bytesOf(element.record) + span.at, element.hostOwnedBytes[i].data(), span.size) !=
                0)
                found.push_back(element.name + ": the host's words at byte " + std::to_string(span.at) +
                                " were written");
        }
    }

    // The host writes a record's value, moving the old one to the previous
    // value, at each update for an element's own variables and at each
    // look-up; the store holds still meanwhile, so what the host wrote is
    // known from the number of writes.
    const std::size_t updates = callsOf(panel, host::Operation::updateElements, nullptr);
    for (Variable& variable : variables_) {
        const std::size_t writes = (variable.refreshedByUpdate && variable.record->token != 0 ? updates : 0) +
                                   callsOf(panel, host::Operation::lookupVariable, variable.record);
        // Registering the record again lets the host write the binding anew, so the bytes as they
        // stand become the reference.
        if (callsOf(panel, host::Operation::initializeVariable, variable.record) > 0)
            variable.binding = wordsAt(variable.record, bindingAt);
        if (wordsAt(variable.record, bindingAt) != variable.binding)
            found.push_back(variable.name + ": the host's word or type was written");
        const Bytes8 current = writes > 0 ? storeValue(panel, variable.record->token) : variable.value;
        // With 1.0 as value and 0.0 as previous at `begin` and 3.0 in the store, no write leaves
        // 1.0 and 0.0, one gives 3.0 and 1.0, and two or more give 3.0 and 3.0.
        const Bytes8 previous = writes == 0 ? variable.previous : writes == 1 ? variable.value : current;
        if (wordsAt(variable.record, valueAt) != current)
            found.push_back(variable.name + ": the value was written");
        if (wordsAt(variable.record, previousAt) != previous)
            found.push_back(variable.name + ": the previous value was written");
    }
    return found;
}

}  // namespace fuzz
