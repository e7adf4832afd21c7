/*
 * Gathers from a panel, without changing it, the facts a tool shows beside the drawing.
 * describeTree collects what comes from the tree and the call log; resultsOf copies the callback
 * results, in the same element order as the parents.
 */
#include "tree_facts.h"

#include <map>

#include "frame/records.h"
#include "host/panel/tokens_read.h"

namespace gaugeview {

DescribedTree describeTree(const host::Panel& panel) {
    DescribedTree tree;
    tree.tokensRead = host::tokensInTree(panel);
    // Tokens registered through calls need not appear in the tree, so both sets are merged; a
    // token in both counts once.
    const std::set<std::int32_t> registered = host::tokensRegistered(panel.calls());
    tree.tokensRead.insert(registered.begin(), registered.end());
    const auto& elements = panel.elements();
    std::map<const gauge::ElementHeader*, std::size_t> listedBy;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (const auto* list = elements[i].record->nextList)
            for (; *list != nullptr; ++list) listedBy.emplace(*list, i);
    for (const host::InstalledElement& element : elements) {
        const auto parent = listedBy.find(element.record);
        // If the first element lists the third, parents[2] is 1; 0 stays free for none.
        tree.parents.push_back(parent == listedBy.end() ? 0 : parent->second + 1);
    }
    // A panel without mouse areas gives null, and the end record itself is not added.
    for (const gauge::MouseArea* area = panel.mouseAreas();
         area != nullptr && area->type != gauge::mouseListEnd; ++area)
        tree.mouseAreas.push_back({area->cursorCode, area->callback != nullptr});
    return tree;
}

ElementResults resultsOf(const host::Panel& panel) {
    ElementResults results;
    for (const host::InstalledElement& element : panel.elements()) results.push_back(element.results);
    return results;
}

}  // namespace gaugeview
