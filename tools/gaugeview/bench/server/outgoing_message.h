// A message the bench sends to its pages, made once and sent as it is to
// every page it is for. The ledger that made it counts its bytes from the
// moment it is made until the last one holding it (a page still to send
// it, or the bench) lets go, once however many hold it: the memory that
// messages to pages really take.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gaugeview {

struct OutgoingMessage {
    OutgoingMessage(std::string bytes, bool binary, std::uint64_t order,
                    std::shared_ptr<std::atomic<std::size_t>> held);
    ~OutgoingMessage();
    OutgoingMessage(const OutgoingMessage&) = delete;
    OutgoingMessage& operator=(const OutgoingMessage&) = delete;

    const std::string bytes;
    const bool binary;
    const std::uint64_t order;  // made after every message of a lower order
    // What it takes in memory, as the ledger counts it.
    std::size_t held() const { return bytes.capacity(); }

private:
    std::shared_ptr<std::atomic<std::size_t>> held_;
};

using Message = std::shared_ptr<const OutgoingMessage>;

class MessageLedger {
public:
    // `grew` is called, from the thread that made it, after a message that
    // brings what is held past `bound`.
    MessageLedger(std::size_t bound, std::function<void()> grew);

    // From any thread.
    Message make(std::string bytes, bool binary);
    std::size_t held() const { return *held_; }
    std::size_t bound() const { return bound_; }

private:
    const std::size_t bound_;
    const std::function<void()> grew_;
    std::shared_ptr<std::atomic<std::size_t>> held_ = std::make_shared<std::atomic<std::size_t>>(0);
    std::atomic<std::uint64_t> made_{0};
};

}  // namespace gaugeview
