/*
 * Keeps one shared count of the bytes in all messages still alive: a message adds its size when
 * built and takes it off when its last holder lets go.
 */
#include "outgoing_message.h"

namespace gaugeview {

OutgoingMessage::OutgoingMessage(std::string text, bool isBinary, std::uint64_t made,
                                 std::shared_ptr<std::atomic<std::size_t>> held)
    : bytes(std::move(text)), binary(isBinary), order(made), held_(std::move(held)) {
    *held_ += bytes.size();
}

OutgoingMessage::~OutgoingMessage() { *held_ -= bytes.size(); }

MessageLedger::MessageLedger(std::size_t bound, std::function<void()> grew)
    : bound_(bound), grew_(std::move(grew)) {}

Message MessageLedger::make(std::string bytes, bool binary) {
    auto message = std::make_shared<const OutgoingMessage>(std::move(bytes), binary, ++made_, held_);
    // The new message is already counted here, and it is returned even over the bound.
    if (*held_ > bound_ && grew_) grew_();
    return message;
}

}  // namespace gaugeview
