// One client's HTTP connection to the bench: requests read one after the
// other under the server's limits (the head within 64 KiB and 5 s of its
// first byte, the body within 1 MiB and 25 s, 2 s idle between requests),
// each admitted by the head's own rules before its body is read, answered
// by its route, and written without holding anything but this connection.
// A request refused ends its connection; the page's live socket takes a
// WebSocket upgrade over.
#pragma once

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_requests.h"
#include "bench_routes.h"
#include "connection_slot.h"

namespace gaugeview {

// What a connection needs of the server.
class HttpSite {
public:
    virtual ~HttpSite() = default;
    virtual const std::vector<std::string>& hostNames() const = 0;
    virtual const std::string& ownUrl() const = 0;  // for messages
    virtual const Route* find(const std::string& path) const = 0;
    // Answers the request where its route runs: on the bench's thread if it
    // reads or changes the bench. `done` may be called on any thread.
    virtual void answer(const Route& route, Request request, std::function<void(Answer)> done) = 0;
    // The page's live socket takes the connection over after its upgrade request.
    virtual void goLive(boost::asio::ip::tcp::socket socket, ConnectionSlot slot,
                        boost::beast::http::request<boost::beast::http::string_body> upgrade) = 0;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(boost::asio::ip::tcp::socket socket, ConnectionSlot slot, HttpSite& site);
    void start();

private:
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    void arm(std::chrono::milliseconds time);
    void disarm();
    void waitForRequest();
    void readHead();
    void headRead(boost::beast::error_code error, std::size_t size);
    void admit();
    void readBody();
    void bodyRead(boost::beast::error_code error);
    void dispatch();
    void refuse(int status, const std::string& message,
                const std::vector<std::pair<std::string, std::string>>& headers = {});
    void send(Answer answer, bool close);
    void writeSome();
    void linger();
    void dropWhatComes();
    void closeNow();

    boost::asio::ip::tcp::socket socket_;
    ConnectionSlot slot_;
    HttpSite& site_;
    boost::beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    boost::asio::steady_timer timer_;
    unsigned armed_ = 0;  // the deadline that counts; an earlier one's wake-up is stale
    bool timedOut_ = false;
    int answered_ = 0;
    const Route* route_ = nullptr;
    Request request_;
    bool keepAlive_ = true;
    std::string range_;
    std::optional<Response> response_;
    std::optional<boost::beast::http::response_serializer<boost::beast::http::string_body>> serializer_;
    bool closeAfter_ = false;
    std::array<char, 4096> dropped_{};
};

}  // namespace gaugeview
