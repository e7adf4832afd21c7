// One of the connections the bench's server holds open, counted while it
// lives, so that the server can refuse connections beyond its limit.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace gaugeview {

class ConnectionSlot {
public:
    explicit ConnectionSlot(std::atomic<std::size_t>& open) : open_(&open) { ++open; }
    ConnectionSlot(ConnectionSlot&& other) noexcept : open_(std::exchange(other.open_, nullptr)) {}
    ConnectionSlot& operator=(ConnectionSlot&&) = delete;
    ~ConnectionSlot() {
        if (open_ != nullptr) --*open_;
    }

private:
    std::atomic<std::size_t>* open_;
};

}  // namespace gaugeview
