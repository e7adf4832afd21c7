// Checks the pointers that a module's records hold before the host follows
// them: a damaged module must end in a clear error that names the record
// and the field, not in a crash inside the host.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "frame/records.h"
#include "host/loaded_module/module_image.h"

namespace host {

// The address of a routine or callback, to check like a record pointer.
template <typename Function>
const void* codeAddress(Function function) {
    return reinterpret_cast<const void*>(function);
}

class RecordPointers {
public:
    explicit RecordPointers(const ModuleImage& image) : image_(image) {}

    // Empty when the `size` bytes at `pointer` lie in the module where
    // `access` is allowed; otherwise how the pointer goes wrong, to follow
    // the field's name: "is null", "points outside the module", ...
    std::string problem(const void* pointer, std::size_t size, Access access) const;
    template <typename Record>
    std::string problem(const Record* record, Access access) const {
        return problem(static_cast<const void*>(record), sizeof(Record), access);
    }
    // For a routine or callback the host calls; null is the caller's to allow.
    template <typename Function>
    std::string codeProblem(Function function) const {
        return problem(reinterpret_cast<const void*>(function), 1, Access::execute);
    }
    // An element record: its header and, for a known kind, its whole record
    // writable, since the host fills host-owned words and values in it and
    // the callbacks set the Hidden bit.
    std::string elementProblem(const gauge::ElementHeader* element) const;

    // The zero-ended text at `text` when it ends inside the module within
    // `longest` characters; otherwise nothing, and `problem` says why.
    std::optional<std::string> text(const char* text, std::size_t longest, std::string& problem) const;

private:
    const ModuleImage& image_;
};

// The record size of an element kind, 0 for a kind the host does not know.
std::size_t elementRecordSize(std::int32_t kind);
// Where an element of this kind embeds its ModuleVariables, from its start.
std::span<const std::size_t> variableOffsets(std::int32_t kind);

}  // namespace host
