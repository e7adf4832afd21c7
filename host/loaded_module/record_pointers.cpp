/*
 * Tests pointers taken from a module's records against the module's image and words what is wrong,
 * or gives an empty text. Checks run from the cheapest question to the most specific, so the
 * message names the first thing that fails. A table of element kinds supplies the record sizes and
 * the offsets of embedded variables.
 */
#include "host/loaded_module/record_pointers.h"

#include <cstddef>
#include <cstdint>

namespace host {
namespace {

constexpr std::size_t oneVariable[] = {offsetof(gauge::NeedleElement, variable)};
constexpr std::size_t stringVariables[] = {
    offsetof(gauge::StringElement, variables),
    offsetof(gauge::StringElement, variables) + sizeof(gauge::ModuleVariable),
    offsetof(gauge::StringElement, variables) + 2 * sizeof(gauge::ModuleVariable)};
constexpr std::size_t spriteVariables[] = {offsetof(gauge::SpriteElement, x),
                                           offsetof(gauge::SpriteElement, y),
                                           offsetof(gauge::SpriteElement, rotation)};
// Icons share oneVariable with needles, so their variable must sit at the same offset.
static_assert(offsetof(gauge::IconElement, variable) == offsetof(gauge::NeedleElement, variable));

struct KindLayout {
    std::int32_t kind;
    std::size_t size;
    std::span<const std::size_t> variables;
};
// A new element kind needs a row here; otherwise its size is 0 and elementProblem checks only the
// header.
const KindLayout layouts[] = {
    {gauge::staticImageKind, sizeof(gauge::StaticImageElement), {}},
    {gauge::needleKind, sizeof(gauge::NeedleElement), oneVariable},
    {gauge::stringKind, sizeof(gauge::StringElement), stringVariables},
    {gauge::iconKind, sizeof(gauge::IconElement), oneVariable},
    {gauge::spriteKind, sizeof(gauge::SpriteElement), spriteVariables},
};

const KindLayout* layoutOf(std::int32_t kind) {
    for (const KindLayout& layout : layouts)
        if (layout.kind == kind) return &layout;
    return nullptr;
}

}  // namespace

std::size_t elementRecordSize(std::int32_t kind) {
    const KindLayout* layout = layoutOf(kind);
    return layout != nullptr ? layout->size : 0;
}

std::span<const std::size_t> variableOffsets(std::int32_t kind) {
    const KindLayout* layout = layoutOf(kind);
    return layout != nullptr ? layout->variables : std::span<const std::size_t>{};
}

// For execute access `size` is ignored and one byte is tested. Write access must pass the read
// test first, so running out of the module and read-only memory get different messages.
std::string RecordPointers::problem(const void* pointer, std::size_t size, Access access) const {
    if (pointer == nullptr) return "is null";
    if (!image_.contains(pointer)) return "points outside the module";
    if (access == Access::execute)
        return image_.holds(pointer, 1, Access::execute) ? "" : "points outside the module's code";
    if (!image_.holds(pointer, size, Access::read))
        return "points to " + std::to_string(size) + " bytes that run out of the module";
    if (access == Access::write && !image_.holds(pointer, size, Access::write))
        return "points into read-only memory of the module";
    return {};
}

std::string RecordPointers::elementProblem(const gauge::ElementHeader* element) const {
    // The header must pass before its kind can be read, and the kind then gives the full size to
    // test.
    if (std::string wrong = problem(element, Access::write); !wrong.empty()) return wrong;
    const std::size_t size = elementRecordSize(element->kind);
    return size == 0 ? "" : problem(element, size, Access::write);
}

std::optional<std::string> RecordPointers::text(const char* text, std::size_t longest,
                                                std::string& wrong) const {
    if (wrong = problem(text, 1, Access::read); !wrong.empty()) return std::nullopt;
    // The bound is inclusive to leave room for the terminator: with `longest` 3, "abc" passes with
    // its zero at index 3, while "abcd" is too long.
    for (std::size_t length = 0; length <= longest; ++length) {
        // Each byte is tested before it is read, since the text may run up to the module's end.
        if (!image_.contains(text + length)) {
            wrong = "runs out of the module before its terminating zero";
            return std::nullopt;
        }
        if (text[length] == '\0') return std::string(text, length);
    }
    wrong = "is longer than " + std::to_string(longest) + " characters";
    return std::nullopt;
}

}  // namespace host
