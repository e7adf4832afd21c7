#include "outgoing_message.h"

namespace gaugeview {

OutgoingMessage::OutgoingMessage(std::string text, bool isBinary, std::uint64_t made,
                                 std::shared_ptr<std::atomic<std::size_t>> counted)
    : bytes(std::move(text)), binary(isBinary), order(made), held_(std::move(counted)) {
    *held_ += held();
}

OutgoingMessage::~OutgoingMessage() { *held_ -= held(); }

MessageLedger::MessageLedger(std::size_t bound, std::function<void()> grew)
    : bound_(bound), grew_(std::move(grew)) {}

Message MessageLedger::make(std::string bytes, bool binary) {
    // A message may wait long on a slow page: it keeps no room it does not use.
    if (bytes.capacity() > bytes.size() + bytes.size() / 8 + 64) bytes.shrink_to_fit();
    auto message = std::make_shared<const OutgoingMessage>(std::move(bytes), binary, ++made_, held_);
    if (*held_ > bound_ && grew_) grew_();
    return message;
}

}  // namespace gaugeview
