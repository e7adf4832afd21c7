// How the host collects a module's element tree and checks what it finds
// there: each pointer before it is followed, each record against those
// found before, the callbacks it will call and the variables it will write.
#include <algorithm>
#include <cstdint>
#include <map>

#include "host/panel/panel.h"

namespace host {
namespace {

constexpr std::size_t treeLimit = 4096;
constexpr std::size_t noParent = SIZE_MAX;

}  // namespace

// Depth first: each element, then at once the elements of its next list.
// Every pointer is checked before it is followed; the checks and the
// limits end a damaged tree, a cycle or an endless list with a clear error.
void Panel::collectTree(gauge::ElementHeader* root) {
    struct Pending {
        gauge::ElementHeader* element;
        std::size_t parent;  // tree index, or noParent for the root
        std::size_t entry;   // in the parent's next list, from 1
    };
    std::map<const gauge::ElementHeader*, std::size_t> seen;  // tree index of each element
    std::vector<Pending> pending{{root, noParent, 0}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const std::string source = next.parent == noParent
                                       ? std::string("the root element")
                                       : describeElement(elements_[next.parent], next.parent) +
                                             ": next list entry " + std::to_string(next.entry);
        if (const std::string wrong = pointers_.elementProblem(next.element); !wrong.empty())
            return fail(source + " " + wrong);
        if (const auto found = seen.find(next.element); found != seen.end())
            return fail(source + " leads back to element " + std::to_string(found->second + 1) +
                        (isAncestor(found->second, next.parent)
                             ? ", an element above it: the tree has a cycle"
                             : ", which another list names already"));
        if (seen.size() == treeLimit) return fail("the element tree has more than 4096 elements");
        const std::size_t size =
            std::max(elementRecordSize(next.element->kind), sizeof(gauge::ElementHeader));
        if (const std::string other = overlapping(next.element, size); !other.empty())
            return fail(source + " points to a record that overlaps " + other);
        const std::size_t index = elements_.size();
        seen.emplace(next.element, index);
        parents_.push_back(next.parent);
        elements_.push_back(InstalledElement{});
        elements_.back().record = next.element;
        const std::string name = describeElement(elements_[index], index);
        treeRecords_.add(next.element, size, name);
        for (const std::size_t offset : variableOffsets(next.element->kind))
            variableSlots_.insert(reinterpret_cast<std::uintptr_t>(next.element) + offset);
        auto* const* list = next.element->nextList;
        if (list == nullptr) continue;
        const std::string listName = name + ": next list";
        std::vector<Pending> children;
        for (std::size_t entry = 1;; ++entry) {
            auto* const* word = list + (entry - 1);
            if (const std::string wrong = pointers_.problem(word, Access::read); !wrong.empty())
                return fail(entry == 1 ? listName + " " + wrong
                                       : listName + " has no end inside the module (entry " +
                                             std::to_string(entry) + " " + wrong + ")");
            if (*word == nullptr) break;
            if (entry > treeLimit) return fail(listName + " has no end within 4096 entries");
            children.push_back({*word, index, entry});
        }
        const std::size_t listSize = (children.size() + 1) * sizeof(*list);
        if (const std::string other = overlapping(list, listSize); !other.empty())
            return fail(listName + " overlaps " + other);
        treeRecords_.add(list, listSize, listName);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

// Whether `ancestor` lies on the chain of lists that leads to `index`.
bool Panel::isAncestor(std::size_t ancestor, std::size_t index) const {
    for (std::size_t at = index; at != noParent; at = parents_[at])
        if (at == ancestor) return true;
    return false;
}

// The callbacks of an element, each null or in the module's code.
void Panel::checkCallbacks(const InstalledElement& element, std::size_t index) {
    std::pair<const char*, const void*> callbacks[3] = {};
    auto* record = element.record;
    switch (record->kind) {
        case gauge::needleKind:
            callbacks[0] = {"callback",
                            codeAddress(reinterpret_cast<gauge::NeedleElement*>(record)->callback)};
            break;
        case gauge::iconKind:
            callbacks[0] = {"callback", codeAddress(reinterpret_cast<gauge::IconElement*>(record)->callback)};
            break;
        case gauge::stringKind:
            callbacks[0] = {"callback",
                            codeAddress(reinterpret_cast<gauge::StringElement*>(record)->callback)};
            break;
        case gauge::spriteKind: {
            auto* sprite = reinterpret_cast<gauge::SpriteElement*>(record);
            callbacks[0] = {"x source callback", codeAddress(sprite->x.callback)};
            callbacks[1] = {"y source callback", codeAddress(sprite->y.callback)};
            callbacks[2] = {"rotation source callback", codeAddress(sprite->rotation.callback)};
            break;
        }
        default:
            break;
    }
    for (const auto& [field, address] : callbacks) {
        if (address == nullptr) continue;
        if (const std::string wrong = pointers_.codeProblem(address); !wrong.empty())
            return fail(describeElement(element, index) + ": " + field + " " + wrong);
    }
}

// A variable the module hands over lies in the module, and over no record
// but as one of an element's own variables.
bool Panel::validVariable(const gauge::ModuleVariable* variable, const char* operation) {
    std::string wrong = pointers_.problem(variable, Access::write);
    if (wrong.empty() && variableSlots_.count(reinterpret_cast<std::uintptr_t>(variable)) == 0)
        if (const std::string other = overlapping(variable, sizeof *variable); !other.empty())
            wrong = "overlaps " + other;
    if (!wrong.empty()) fail("the variable handed to " + std::string(operation) + " " + wrong);
    return wrong.empty();
}

std::string Panel::overlapping(const void* at, std::size_t size) const {
    std::string other = moduleRecords_.overlapping(at, size);
    return other.empty() ? treeRecords_.overlapping(at, size) : other;
}

}  // namespace host
