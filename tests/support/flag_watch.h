// Watches a panel's elements over many updates: which of them callbacks hid
// and showed again, and whether any image-flag bit but Hidden ever moved
// from what the records held before the first update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/panel/panel.h"

namespace inspection {

class FlagWatch {
public:
    explicit FlagWatch(const host::Panel& panel) : panel_(panel) {
        for (const auto& element : panel.elements()) {
            fixedFlags_.push_back(element.record->imageFlags & ~gauge::hiddenFlag);
            seenHidden_.push_back(false);
            seenShown_.push_back(false);
        }
    }

    // After each update.
    void look(const std::string& when) {
        for (std::size_t i = 0; i < fixedFlags_.size(); ++i) {
            const auto& element = panel_.element(i);
            (element.hidden() ? seenHidden_ : seenShown_)[i] = true;
            const std::uint32_t flags = element.record->imageFlags & ~gauge::hiddenFlag;
            if (flags != fixedFlags_[i])
                changes_.push_back("element " + std::to_string(i) + " after " + when + ": flags " +
                                   std::to_string(flags) + ", not " + std::to_string(fixedFlags_[i]));
        }
    }

    // Elements that were both hidden and shown at some look.
    std::vector<std::size_t> toggled() const {
        std::vector<std::size_t> rows;
        for (std::size_t i = 0; i < fixedFlags_.size(); ++i)
            if (seenHidden_[i] && seenShown_[i]) rows.push_back(i);
        return rows;
    }
    const std::vector<std::string>& changes() const { return changes_; }

private:
    const host::Panel& panel_;
    std::vector<std::uint32_t> fixedFlags_;
    std::vector<bool> seenHidden_;
    std::vector<bool> seenShown_;
    std::vector<std::string> changes_;
};

}  // namespace inspection
