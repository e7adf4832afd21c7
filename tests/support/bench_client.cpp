#include "bench_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <cctype>

#include "beast_websocket.h"

namespace bench_client {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;

// The sizes are compared first because std::equal reads as many letters of b as a has. The casts
// matter since tolower is undefined for negative chars.
bool sameLetters(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

tcp::endpoint benchAt(int port) {
    return {asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)};
}

// Reads four bytes, highest first: 00 00 01 02 gives 258. Bytes beyond the end are left out rather
// than counted as zeros, so a lone 01 02 also gives 258, and an `at` past the end gives 0.
std::uint32_t wordAt(const std::string& bytes, std::size_t at) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        word = word << 8 | static_cast<unsigned char>(bytes[at + i]);
    return word;
}

}  // namespace

std::string Reply::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (sameLetters(key, name)) return value;
    return {};
}

// A null stream means that no connection is kept. The buffer may hold bytes read beyond an answer,
// so it has to last as long as the stream. The stream is declared after io and so destroyed before
// it.
struct Client::Connection {
    asio::io_context io;
    std::unique_ptr<beast::tcp_stream> stream;
    beast::flat_buffer buffer;
};

Client::Client(int port, std::chrono::milliseconds within)
    : port_(port), within_(within), connection_(std::make_unique<Connection>()) {}

// Defined here, where Connection is complete, as its unique_ptr needs.
Client::~Client() = default;

// The null body leaves out the content type and payload; a post with an empty string still sends
// both fields.
std::optional<Reply> Client::get(const std::string& path, const Headers& headers) {
    return send("GET", path, headers, nullptr, {});
}

std::optional<Reply> Client::post(const std::string& path, const std::string& body, const std::string& type,
                                  const Headers& headers) {
    return send("POST", path, headers, &body, type);
}

std::optional<Reply> Client::send(const std::string& method, const std::string& path, const Headers& headers,
                                  const std::string* body, const std::string& type) {
    // Only a failure on a kept connection is tried again. That failure has dropped the stream, so
    // the second call connects anew and may take the full time once more.
    bool reused = false;
    auto reply = once(method, path, headers, body, type, reused);
    // A connection kept open may have been closed by the bench meanwhile.
    if (!reply && reused) reply = once(method, path, headers, body, type, reused);
    return reply;
}

std::optional<Reply> Client::once(const std::string& method, const std::string& path, const Headers& headers,
                                  const std::string* body, const std::string& type, bool& reused) {
    error_.clear();
    // Must be noted before the stream is created below, or each connection would look reused.
    reused = connection_->stream != nullptr;
    if (!connection_->stream) {
        connection_->stream = std::make_unique<beast::tcp_stream>(connection_->io);
        // Bytes left from the old connection would otherwise be parsed as the start of the new
        // answer.
        connection_->buffer.clear();
    }
    http::request<http::string_body> request{http::string_to_verb(method), path, 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
    for (const auto& [name, value] : headers) {
        // Host is replaced, since inserting it would send two. Other names are inserted, so a
        // repeated header is sent as often as it is given.
        if (sameLetters(name, "Host"))
            request.set(http::field::host, value);
        else
            request.insert(name, value);
    }
    if (body != nullptr) {
        request.set(http::field::content_type, type);
        request.body() = *body;
        // Sets Content-Length from the body, so it comes after the body is in place.
        request.prepare_payload();
    }
    request.keep_alive(keep_);

    std::optional<Reply> reply;
    http::response_parser<http::string_body> parser;
    // 1 GiB, as Beast's default limit for an answer is 8 MB.
    parser.body_limit(1u << 30);
    // Dropping the stream makes the next call to once() connect afresh.
    const auto failed = [this](const char* step, beast::error_code error) {
        error_ = std::string(step) + ": " + error.message();
        connection_->stream.reset();
    };
    const auto read = [&] {
        http::async_read(
            *connection_->stream, connection_->buffer, parser, [&](beast::error_code error, std::size_t) {
                if (error) return failed("reading the answer", error);
                const auto& answer = parser.get();
                reply = Reply{static_cast<int>(answer.result_int()), answer.body(), {}};
                for (const auto& field : answer)
                    reply->headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
                // Either side can end the connection: the answer by its headers, or this client
                // when keepAlive is off.
                if (!answer.keep_alive() || !keep_) connection_->stream.reset();
            });
    };
    const auto write = [&] {
        http::async_write(*connection_->stream, request, [&](beast::error_code error, std::size_t) {
            if (error) return failed("sending the request", error);
            read();
        });
    };
    // An io_context that has run out of work is stopped, and run() would return at once without
    // this.
    connection_->io.restart();
    // Set once, so connecting, writing and reading share one deadline.
    connection_->stream->expires_after(within_);
    if (reused)
        write();
    else
        connection_->stream->async_connect(benchAt(port_), [&](beast::error_code error) {
            if (error) return failed("connecting", error);
            write();
        });
    // Returns only when the chain of handlers has ended, so the locals they capture by reference
    // outlive them.
    connection_->io.run();
    if (!reply && error_.empty()) error_ = "no answer";
    return reply;
}

// A picture message starts with two four-byte numbers, the module at 0 and the serial at 4; png()
// takes what follows from 8.
std::size_t LiveMessage::module() const { return wordAt(bytes, 0); }
int LiveMessage::serial() const { return static_cast<int>(wordAt(bytes, 4)); }

struct LivePage::Socket {
    asio::io_context io;
    websocket::stream<beast::tcp_stream> stream{io};
    beast::flat_buffer buffer;
};

LivePage::LivePage(int port, const Headers& headers, int receiveBuffer)
    : socket_(std::make_unique<Socket>()) {
    beast::error_code error;
    tcp::socket& raw = beast::get_lowest_layer(socket_->stream).socket();
    raw.open(tcp::v4(), error);
    // Set between open and connect, because TCP settles its window scaling while connecting.
    if (!error && receiveBuffer > 0)
        raw.set_option(asio::socket_base::receive_buffer_size(receiveBuffer), error);
    if (!error) raw.connect(benchAt(port), error);
    if (error) {
        error_ = "connecting: " + error.message();
        return;
    }
    // The headers are captured by copy, and set() replaces a field that Beast has already filled
    // in.
    socket_->stream.set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
        for (const auto& [name, value] : headers) request.set(name, value);
    }));
    websocket::response_type answer;
    socket_->io.restart();
    socket_->stream.async_handshake(answer, "127.0.0.1:" + std::to_string(port), "/api/live",
                                    [&](beast::error_code failed) {
                                        if (failed) error_ = "upgrading: " + failed.message();
                                    });
    socket_->io.run();
    open_ = error_.empty();
    // A failure to connect has returned earlier and leaves this 0.
    if (!open_) refused_ = static_cast<int>(answer.result_int());
    // From here on the socket's own reads have deadlines.
    beast::get_lowest_layer(socket_->stream).expires_never();
}

// Closes the TCP socket without the websocket's closing handshake, so destruction doesn't wait for
// the bench.
LivePage::~LivePage() {
    beast::error_code ignored;
    beast::get_lowest_layer(socket_->stream).socket().close(ignored);
}

void LivePage::send(const std::string& text) {
    if (!open_) return;
    socket_->stream.text(true);
    beast::error_code error;
    socket_->stream.write(asio::buffer(text), error);
    if (error) {
        error_ = "sending: " + error.message();
        open_ = false;
    }
}

// A deadline that passes is an error like any other: Beast closes the socket, and later calls to
// next() and send() do nothing.
std::optional<LiveMessage> LivePage::next(std::chrono::milliseconds within) {
    if (!open_) return std::nullopt;
    std::optional<LiveMessage> message;
    socket_->io.restart();
    beast::get_lowest_layer(socket_->stream).expires_after(within);
    socket_->stream.async_read(socket_->buffer, [&](beast::error_code error, std::size_t) {
        if (error) {
            error_ = "reading: " + error.message();
            open_ = false;
            return;
        }
        message = LiveMessage{socket_->stream.got_binary(), beast::buffers_to_string(socket_->buffer.data())};
        // Without this the next message would be appended to this one.
        socket_->buffer.consume(socket_->buffer.size());
    });
    socket_->io.run();
    beast::get_lowest_layer(socket_->stream).expires_never();
    return message;
}

// All the messages share one deadline: of 10 s, a message that comes after 4 s leaves 6 s for the
// rest. Messages that don't match are dropped.
std::optional<LiveMessage> LivePage::nextWhere(const std::function<bool(const LiveMessage&)>& until,
                                               std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // Less than a millisecond counts as none. This way out leaves the page open, unlike a
        // deadline that passes inside next().
        if (left.count() <= 0) return std::nullopt;
        auto message = next(left);
        if (!message || until(*message)) return message;
    }
}

// Changes apply in order, so a later one sees the earlier ones. In a path, strings are keys and
// numbers are indexes: ["a", 2] replaces the third element of "a". An empty path replaces the
// whole state. at() throws on a missing key or index, so no change can add one.
void applyChanges(nlohmann::json& state, const nlohmann::json& changes) {
    for (const nlohmann::json& change : changes) {
        nlohmann::json* place = &state;
        for (const nlohmann::json& step : change.at("at"))
            place =
                step.is_string() ? &place->at(step.get<std::string>()) : &place->at(step.get<std::size_t>());
        *place = change.at("value");
    }
}

}  // namespace bench_client
