// The module server's end of its channel to the tool: whole messages, each
// a 32-bit little-endian length and that many bytes, over the standard
// input and output it was started with (a socket the tool holds the other
// end of). Blocking: the server has nothing else to do.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace gaugeview::server {

class ServerChannel {
public:
    // Takes the standard input and output for the channel and points both,
    // and the C runtime's streams, at the null device: what a module
    // prints can never reach the tool.
    ServerChannel();
    // False at the end of the stream, or for a message longer than `longest`.
    bool read(std::vector<std::uint8_t>& message, std::uint32_t longest);
    // False once the tool has gone.
    bool write(std::span<const std::uint8_t> message);
    // From a crash handler: the message's bytes as they are, no allocation.
    void writeRaw(const void* bytes, std::size_t size);

private:
    bool readExactly(void* into, std::size_t size);
    bool writeExactly(const void* bytes, std::size_t size);
#if defined(_WIN32)
    void* in_ = nullptr;
    void* out_ = nullptr;
#else
    int in_ = -1;
    int out_ = -1;
#endif
};

}  // namespace gaugeview::server
