/*
 * Counts the bytes held only for pages, ranks the pages that hold any, then closes them in that
 * order until the total meets the bound. Both passes share one table of holders, keyed by message
 * pointer.
 */
#include "slowest_pages.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace gaugeview {

std::vector<std::size_t> slowestPagesPast(const std::vector<std::vector<Message>>& held,
                                          const std::vector<Message>& benchKeeps, std::size_t bound) {
    struct Count {
        std::size_t holders = 0;
        bool kept = false;
    };
    std::unordered_map<const OutgoingMessage*, Count> counts;
    std::size_t total = 0;
    // Done first, so that count() finds these already in the table and adds nothing to the total
    // for them.
    for (const Message& message : benchKeeps) counts[message.get()].kept = true;
    // What the bench keeps is not counted: it would hold it with no page.
    const auto count = [&](const Message& message) -> Count& {
        auto [place, added] = counts.try_emplace(message.get());
        if (added) total += message->held();
        return place->second;
    };
    struct Candidate {
        std::size_t page;
        std::uint64_t oldest;
        std::size_t bytes;
    };
    std::vector<Candidate> candidates;
    for (std::size_t page = 0; page < held.size(); ++page) {
        Candidate candidate{page, std::numeric_limits<std::uint64_t>::max(), 0};
        for (const Message& message : held[page]) {
            Count& counted = count(message);
            ++counted.holders;
            if (counted.kept) continue;
            candidate.oldest = std::min(candidate.oldest, message->order);
            candidate.bytes += message->held();
        }
        if (candidate.bytes > 0) candidates.push_back(candidate);
    }
    std::vector<std::size_t> closed;
    if (total <= bound) return closed;
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.oldest != b.oldest ? a.oldest < b.oldest : a.bytes > b.bytes;
    });
    // With a bound of 10, let page 0 hold message 1 of 8 bytes and page 1 hold that and message 2
    // of 6, 14 in total. Page 1 goes first, having more bytes at equal age; only message 2 is
    // freed, which leaves 8, so page 0 stays open.
    for (const Candidate& candidate : candidates) {
        if (total <= bound) break;
        closed.push_back(candidate.page);
        for (const Message& message : held[candidate.page]) {
            Count& counted = counts.at(message.get());
            if (--counted.holders == 0 && !counted.kept) total -= message->held();
        }
    }
    return closed;
}

}  // namespace gaugeview
