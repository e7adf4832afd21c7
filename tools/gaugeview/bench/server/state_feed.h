// The bench's state as every page gets it: a sequence of versions, each
// published once as the shared message of what changed from the one
// before, and the whole newest state as one shared message, made when a
// page first needs it. A page holds no state of its own, only the number
// of the version it has: it is sent the changes after it, one message at
// a time, or the whole state when that is smaller than the changes it
// lacks. Changes are kept only while they are smaller than the whole
// state, so what a page that is behind costs is bounded by one state,
// however many pages there are.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "outgoing_message.h"

namespace gaugeview {

class StateFeed {
public:
    explicit StateFeed(MessageLedger& ledger) : ledger_(ledger) {}

    // On the bench's thread: a new version, with what changed from the one
    // published before it; none after forget() or at the start.
    void publish(std::shared_ptr<const nlohmann::json> state, const nlohmann::json* changes);
    // No page is left: nothing is kept.
    void forget();

    // From any thread: what a page holding version `held` (0: none) is to
    // be sent next, `held` then the version it holds; null when it holds
    // the newest.
    Message next(std::uint64_t& held);
    // The messages the feed itself keeps.
    std::vector<Message> kept() const;

private:
    struct Whole {
        std::uint64_t version;
        std::shared_ptr<const nlohmann::json> state;
        std::once_flag made;
        Message message;  // once made
        Message kept;     // the same, under the feed's lock
    };
    struct Change {
        Message message;     // from the version before it to the next
        std::size_t before;  // the bytes of every change published before it
    };
    void trim();  // with the lock held

    MessageLedger& ledger_;
    mutable std::mutex mutex_;
    std::uint64_t newest_ = 0;
    std::deque<Change> changes_;  // the last of them made `newest_`
    std::size_t published_ = 0;   // bytes of every change published
    std::shared_ptr<Whole> whole_;
    std::size_t wholeSize_ = 0;  // of the whole state last made; 0 while none was
};

}  // namespace gaugeview
