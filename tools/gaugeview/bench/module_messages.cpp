/*
 * Frames messages on a file descriptor and turns bench values and variable stores into JSON and
 * back. On the way out a json is packed to MessagePack and sent after its 32-bit length. On the
 * way in, either the blocking readMessage or the piecewise MessageReader collects the bytes, and
 * messageFrom checks them in one pass before it builds the json in a second. The value and store
 * functions work only on json and never touch a descriptor, and each writer's field names must
 * match those its reader asks for.
 */
#include "module_messages.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "frame/host_services.h"

namespace gaugeview {
namespace {

using nlohmann::json;

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a vanished peer into a
// false return, where SIGPIPE would by default end the process.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = send(fd, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool readAll(int fd, std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        // Zero is the end of the stream, so a message cut off halfway gives false just as an error
        // does.
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double doubleOf(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Texts by their bytes, which need not be UTF-8.
std::string hexOf(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : text) {
        // The cast matters where char is signed: byte 0xE9 would be negative and index before the
        // table. As unsigned it gives 14 and 9, so "e9".
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

std::string textOf(const std::string& hex) {
    // Knows only the lower-case digits hexOf writes: 'e' gives 14 and '9' gives 9, and 14 * 16 + 9
    // is 0xE9 again.
    const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        text += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    return text;
}

}  // namespace

std::string bytesMessage(const std::string& bytes) { return hexOf(bytes); }
std::string bytesFromMessage(const std::string& message) { return textOf(message); }

bool writeMessage(int fd, const void* bytes, std::size_t size) {
    // The length goes out in the machine's own byte order and both readers copy it back unchanged,
    // so the two ends must share that order.
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    return writeAll(fd, reinterpret_cast<const std::uint8_t*>(&length), sizeof length) &&
           writeAll(fd, static_cast<const std::uint8_t*>(bytes), size);
}

bool writeMessage(int fd, const json& message) {
    const std::vector<std::uint8_t> packed = json::to_msgpack(message);
    return writeMessage(fd, packed.data(), packed.size());
}

namespace {

// Walks a message without building it, to refuse one nested too deep
// before the parser's recursion meets it, or of more values than it takes
// before the parser builds them.
struct MessageCheck : nlohmann::json_sax<json> {
    explicit MessageCheck(std::size_t most) : mostValues(most) {}
    std::size_t mostValues;
    std::size_t values = 0;
    int depth = 0;
    bool tooDeep = false, tooMany = false;
    bool counted() {
        // Tested before counting, so values never passes mostValues and the subtraction in enter()
        // cannot wrap. With a limit of 3, the fourth value sets tooMany and the false return stops
        // the parse.
        tooMany = values == mostValues;
        if (!tooMany) ++values;
        return !tooMany;
    }
    // A list or map that announces more elements than may follow stops
    // here, before the parser walks them.
    bool enter(std::size_t length) {
        constexpr std::size_t unannounced = static_cast<std::size_t>(-1);
        if (!counted()) return false;
        // The list itself is already counted here: with a limit of 10, a list announcing 9
        // elements passes and one announcing 10 is refused. A map announces pairs, whose keys and
        // values each count, so a map that passes here can still run over later.
        if (length != unannounced && length > mostValues - values) {
            tooMany = true;
            return false;
        }
        // The outermost list or map is level 1, so level 32 passes and level 33 stops the walk.
        tooDeep = ++depth > deepestMessage;
        return !tooDeep;
    }
    bool leave() {
        --depth;
        return true;
    }
    bool null() override { return counted(); }
    bool boolean(bool) override { return counted(); }
    bool number_integer(number_integer_t) override { return counted(); }
    bool number_unsigned(number_unsigned_t) override { return counted(); }
    bool number_float(number_float_t, const string_t&) override { return counted(); }
    bool string(string_t&) override { return counted(); }
    bool binary(binary_t&) override { return counted(); }
    bool start_object(std::size_t length) override { return enter(length); }
    bool key(string_t&) override { return counted(); }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t length) override { return enter(length); }
    bool end_array() override { return leave(); }
    // Sets neither flag, so messageFrom goes on to its second parse, and that one throws for the
    // damaged bytes.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

}  // namespace

json messageFrom(const std::vector<std::uint8_t>& bytes, std::size_t mostValues) {
    MessageCheck check(mostValues);
    // The result is not needed: a walk that stopped early either set a flag or met damage that
    // from_msgpack reports below.
    json::sax_parse(bytes, &check, json::input_format_t::msgpack);
    if (check.tooMany)
        throw TooManyValues("a message of more than " + std::to_string(mostValues) + " values");
    if (check.tooDeep)
        throw std::runtime_error("a message nested deeper than " + std::to_string(deepestMessage) +
                                 " levels");
    return json::from_msgpack(bytes);
}

// Keeps its progress in the members, so after Step::more the next call resumes mid-length or
// mid-body. It loops until the message is whole or the socket has nothing more to give.
MessageReader::Step MessageReader::readFrom(int fd, std::uint32_t most) {
    for (;;) {
        const bool inHead = headGot_ < sizeof head_;
        std::uint8_t* into = inHead ? head_ + headGot_ : body_.data() + bodyGot_;
        const std::size_t wanted = inHead ? sizeof head_ - headGot_ : body_.size() - bodyGot_;
        // Must come before the read: asking for zero bytes returns 0, which would pass for a
        // closed socket. This is also how a message of length 0 finishes.
        if (!inHead && wanted == 0) return Step::done;
        const ssize_t got = read(fd, into, wanted);
        if (got == 0) return Step::closed;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? Step::more : Step::closed;
        if (!inHead) {
            bodyGot_ += static_cast<std::size_t>(got);
            continue;
        }
        headGot_ += static_cast<std::size_t>(got);
        if (headGot_ < sizeof head_) continue;
        std::memcpy(&length_, head_, sizeof length_);
        // Whatever limit the caller passes, largestMessage still holds, and the check precedes the
        // allocation below.
        if (length_ > std::min(most, largestMessage)) return Step::tooLong;
        body_.assign(length_, 0);
    }
}

std::vector<std::uint8_t> MessageReader::take() {
    // The body is moved out first, since the reset that follows clears every member for the next
    // message's length.
    std::vector<std::uint8_t> message = std::move(body_);
    *this = MessageReader();
    return message;
}

bool readMessage(int fd, std::vector<std::uint8_t>& bytes) {
    std::uint32_t length = 0;
    // A refused length leaves its body unread, so after false the stream is no longer at the start
    // of a message.
    if (!readAll(fd, reinterpret_cast<std::uint8_t*>(&length), sizeof length) || length > largestMessage)
        return false;
    bytes.resize(length);
    return readAll(fd, bytes.data(), length);
}

json valueMessage(const BenchValue& value) {
    const TokenValue& v = value.value;
    return {{"token", v.target.token},    {"kind", static_cast<int>(v.target.kind)},
            {"number", bitsOf(v.number)}, {"integer", v.integer},
            {"text", hexOf(v.text)},      {"noText", value.noText}};
}

// A missing field or one of the wrong JSON type throws from at() or get().
BenchValue valueFromMessage(const json& message) {
    BenchValue value;
    value.value.target.token = message.at("token").get<std::int32_t>();
    value.value.target.kind = static_cast<ValueKind>(message.at("kind").get<int>());
    value.value.number = doubleOf(message.at("number").get<std::uint64_t>());
    value.value.integer = message.at("integer").get<std::int32_t>();
    value.value.text = textOf(message.at("text").get<std::string>());
    value.noText = message.at("noText").get<bool>();
    return value;
}

json storeMessage(const host::VariableStore& store, const std::vector<std::int32_t>& tokens) {
    json values = json::array();
    for (const std::int32_t token : tokens) {
        // The token decides the type asked of the store, and the name of the field written tells
        // storeFromMessage which setter to use.
        if (gauge::isIntegerToken(token)) {
            values.push_back({{"token", token}, {"integer", store.asInteger(token)}});
        } else if (gauge::isTextToken(token)) {
            // A null text crosses as JSON null, which keeps it apart from an empty one, sent as
            // "".
            const char* text = store.asText(token);
            values.push_back({{"token", token}, {"text", text ? json(hexOf(text)) : json(nullptr)}});
        } else {
            values.push_back({{"token", token}, {"number", bitsOf(store.asDouble(token))}});
        }
    }
    return values;
}

// Goes by the field present, not by the token's type. Tokens the message doesn't list keep what
// the store had, and an entry with none of the three fields throws at "number".
void storeFromMessage(const json& message, host::VariableStore& store) {
    for (const json& value : message) {
        const std::int32_t token = value.at("token").get<std::int32_t>();
        if (value.contains("integer"))
            store.setInteger(token, value.at("integer").get<std::int32_t>());
        else if (value.contains("text"))
            value.at("text").is_null() ? store.setNullText(token)
                                       : store.setText(token, textOf(value.at("text").get<std::string>()));
        else
            store.setDouble(token, doubleOf(value.at("number").get<std::uint64_t>()));
    }
}

}  // namespace gaugeview
