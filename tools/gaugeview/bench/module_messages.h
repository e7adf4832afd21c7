// The messages between the bench and a module's own process: each a 32-bit
// length and that many bytes, commands and answers as JSON packed in
// MessagePack (quicker to read than JSON's text), raw pixels after an
// answer that says a new picture follows.
#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_values.h"
#include "host/panel/variable_store.h"

namespace gaugeview {

// More than any answer holds: the elements of a large tree and their texts,
// or the pixels of a large picture.
inline constexpr std::uint32_t largestMessage = 64u << 20;
// Deeper than any message the two sides send.
inline constexpr int deepestMessage = 32;

// False once the other end has gone.
bool writeMessage(int fd, const void* bytes, std::size_t size);
bool writeMessage(int fd, const nlohmann::json& message);
// Reads one whole message; false at the end of the stream or on damage.
bool readMessage(int fd, std::vector<std::uint8_t>& bytes);

// A message of more values than its reader takes.
class TooManyValues : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Throws for bytes that are no message, or one nested deeper than
// `deepestMessage`, saying which; TooManyValues for one of more than
// `mostValues` values. Every number, text, key, list and map counts, and
// they are counted before anything is built, so that what the parsed
// message takes is bounded by them, however few bytes each one took.
nlohmann::json messageFrom(const std::vector<std::uint8_t>& bytes,
                           std::size_t mostValues = std::numeric_limits<std::size_t>::max());

// One message read in pieces, as a socket that does not block gives them:
// its length first, checked against a bound before anything is allocated,
// then its bytes.
class MessageReader {
public:
    enum class Step { more, done, closed, tooLong };
    // Reads what the socket holds now, up to the message's end; tooLong
    // for a message of more than `most` bytes.
    Step readFrom(int fd, std::uint32_t most = largestMessage);
    // Once done: the message; the reader is ready for the next.
    std::vector<std::uint8_t> take();
    // What came of the message so far, for saying where a sender stopped.
    bool started() const { return headGot_ > 0; }
    std::uint64_t announced() const { return length_; }
    std::size_t received() const { return bodyGot_; }

private:
    std::uint8_t head_[4] = {};
    std::size_t headGot_ = 0;
    std::uint32_t length_ = 0;
    std::vector<std::uint8_t> body_;
    std::size_t bodyGot_ = 0;
};

// Values as they cross: doubles by their bits, so that not-a-number and the
// infinities arrive as they left.
nlohmann::json valueMessage(const BenchValue& value);
BenchValue valueFromMessage(const nlohmann::json& message);
// Bytes that need not be UTF-8, as text JSON carries unchanged.
std::string bytesMessage(const std::string& bytes);
std::string bytesFromMessage(const std::string& message);

// The values a store holds for tokens, and back into a store.
nlohmann::json storeMessage(const host::VariableStore& store, const std::vector<std::int32_t>& tokens);
void storeFromMessage(const nlohmann::json& message, host::VariableStore& store);

}  // namespace gaugeview
