// The messages between the bench and a module's own process: each a 32-bit
// length and that many bytes, commands and answers as JSON packed in
// MessagePack (quicker to read than JSON's text), raw pixels after an
// answer that says a new picture follows.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_values.h"
#include "variable_store.h"

namespace gaugeview {

// False once the other end has gone.
bool writeMessage(int fd, const void* bytes, std::size_t size);
bool writeMessage(int fd, const nlohmann::json& message);
// Reads one whole message; false at the end of the stream or on damage.
bool readMessage(int fd, std::vector<std::uint8_t>& bytes);
nlohmann::json messageFrom(const std::vector<std::uint8_t>& bytes);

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
