/*
 * Carries one connection through a loop: read a head, admit it, read the body, let the site
 * answer, write the answer, wait for the next request. Each step starts an asynchronous operation
 * whose handler shares ownership of the session, which therefore lives as long as something is
 * pending. One timer guards the steps: when it runs out it sets timedOut_ and cancels the socket,
 * and the step's own handler decides what that means. A refusal leaves the loop by answering,
 * lingering and closing, and the live path leaves it by handing the socket and its slot to the
 * site.
 */
#include "http_session.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cstring>

#include "bench_admission.h"
#include "byte_ranges.h"
#include "server_limits.h"

namespace gaugeview {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

std::string text(beast::string_view view) { return std::string(view.data(), view.size()); }

// Where a request target leads: a path (origin form) or an address with
// the host it names (absolute form, which a server must take too).
struct Target {
    bool valid = false;
    std::optional<std::string> authority;
    std::string path;
    std::string query;
};

// After the scheme is cut off, "host:80?x=1" gives the authority "host:80", the path "/" and the
// query "x=1". A target that starts with neither the scheme nor a slash, such as "*", stays
// invalid. The path and the query are left as sent, without decoding.
Target targetOf(const std::string& target) {
    Target parsed;
    std::string rest = target;
    if (rest.size() > 7 && sameLetters(rest.substr(0, 7), "http://")) {
        rest.erase(0, 7);
        const std::size_t end = rest.find_first_of("/?");
        parsed.authority = rest.substr(0, end);
        rest = end == std::string::npos ? "/" : rest.substr(end);
        if (rest[0] == '?') rest.insert(0, "/");
    }
    if (rest.empty() || rest[0] != '/') return parsed;
    const std::size_t question = rest.find('?');
    parsed.path = rest.substr(0, question);
    if (question != std::string::npos) parsed.query = rest.substr(question + 1);
    parsed.valid = true;
    return parsed;
}

// What every answer says about itself: never cached, never framed, never
// sniffed, and the page's own sources only.
void addCommonHeaders(http::fields& fields) {
    fields.set(http::field::server, "gaugeview");
    fields.set(http::field::cache_control, "no-store");
    fields.set("X-Content-Type-Options", "nosniff");
    fields.set("X-Frame-Options", "DENY");
    fields.set("Referrer-Policy", "no-referrer");
    fields.set("Content-Security-Policy",
               "default-src 'self'; img-src 'self' blob: data:; frame-ancestors 'none'; base-uri 'none'; "
               "form-action 'none'");
}

// A literal, because the asynchronous write in admit() needs the bytes to stay in place until it
// ends.
constexpr const char* continueAnswer = "HTTP/1.1 100 Continue\r\n\r\n";

}  // namespace

// The buffer is bounded, so a head that never ends cannot grow it without limit; running into the
// bound is reported as buffer_overflow, which headRead() answers with 431.
HttpSession::HttpSession(asio::ip::tcp::socket socket, ConnectionSlot slot, HttpSite& site)
    : socket_(std::move(socket)),
      slot_(std::move(slot)),
      site_(site),
      buffer_(longestHead + (16 << 10)),
      timer_(socket_.get_executor()) {}

// Needs the session to be owned by a shared_ptr already, since arm() and readHead() call
// shared_from_this(); the constructor could not do this work.
void HttpSession::start() {
    beast::error_code ignored;
    // An answer goes out at once, not after the client's delayed ACK.
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    // A new connection's head is due within its time from the connection.
    arm(headTime);
    readHead();
}

// Replaces the deadline before it, as there is one timer for the whole session. A wait that has
// already expired may have its handler queued and can no longer be cancelled; its number then
// differs from armed_ and it does nothing, so an old deadline never cuts off a newer step.
void HttpSession::arm(std::chrono::milliseconds time) {
    timedOut_ = false;
    const unsigned armed = ++armed_;
    timer_.expires_after(time);
    timer_.async_wait([self = shared_from_this(), armed](beast::error_code error) {
        if (error || armed != self->armed_) return;
        self->timedOut_ = true;
        beast::error_code ignored;
        self->socket_.cancel(ignored);
    });
}

void HttpSession::disarm() {
    // Counting up makes a handler that is already queued stale, which cancel() alone would not do.
    ++armed_;
    timer_.cancel();
}

void HttpSession::waitForRequest() {
    // Bytes already in the buffer would not make the socket readable again, so waiting on it here
    // could leave a complete request unanswered until the idle time ran out.
    if (buffer_.size() > 0) {  // the next request came with the last
        arm(headTime);
        return readHead();
    }
    // Two deadlines follow each other: the idle time until the first byte comes, then the head's
    // own time from that byte on. The wait reads nothing, so readHead() finds the request
    // complete.
    arm(idleTime);
    socket_.async_wait(asio::ip::tcp::socket::wait_read,
                       [self = shared_from_this()](beast::error_code error) {
                           if (error || self->timedOut_) return self->closeNow();  // idle too long: done
                           self->arm(headTime);
                           self->readHead();
                       });
}

void HttpSession::readHead() {
    // A parser serves one message, so each request gets a new one; the buffer is kept, as it may
    // hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(longestHead));
    parser_->body_limit(longestBody);
    http::async_read_header(socket_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code error, std::size_t size) {
                                self->headRead(error, size);
                            });
}

void HttpSession::headRead(beast::error_code error, std::size_t size) {
    // Comes first because the timer's cancel arrives here as operation_aborted, which would
    // otherwise close the connection below without an answer.
    if (timedOut_)
        return refuse(408,
                      "the request head did not arrive within " + std::to_string(headTime.count()) + " ms");
    // The parser counts its limit from the end of the request line: the
    // head's whole size is held to it here.
    if (error == http::error::header_limit || error == http::error::buffer_overflow ||
        (!error && size > longestHead))
        return refuse(431, "the request head is longer than the bench takes (" + std::to_string(longestHead) +
                               " bytes)");
    if (error == http::error::body_limit)
        return refuse(413, "the request is larger than the bench takes (1 MiB)");
    if (error == http::error::bad_content_length || error == http::error::bad_transfer_encoding) {
        const auto bytes = buffer_.data();
        const Refusal refusal = framingRefusal(
            parser_->get(), std::string_view(static_cast<const char*>(bytes.data()), bytes.size()));
        return refuse(refusal.status, refusal.message);
    }
    // The client is gone or the socket was cancelled, so there is nobody to answer.
    if (error == http::error::end_of_stream || error == asio::error::eof ||
        error == asio::error::connection_reset || error == asio::error::operation_aborted)
        return closeNow();
    if (error) return refuse(400, "the request is malformed (" + error.message() + ")");
    admit();
}

// Decides from the head alone, before any more of the body is read. The order counts: the target,
// then the checks on the whole head, then the live path, the route and its method, so that a head
// refused by refusalOf() reaches neither the live channel nor a route.
void HttpSession::admit() {
    const auto& head = parser_->get();
    const Target target = targetOf(text(head.target()));
    if (!target.valid) return refuse(400, "the request's target is no path: " + quoted(text(head.target())));
    if (const auto refusal = refusalOf(head, target.authority, site_.hostNames(), site_.ownUrl()))
        return refuse(refusal->status, refusal->message);

    const http::verb method = head.method();
    if (target.path == livePath) {
        if (method == http::verb::get && beast::websocket::is_upgrade(head) && parser_->is_done()) {
            // The socket is about to leave this session; a deadline still running would act on a
            // socket the session no longer has.
            disarm();
            return site_.goLive(std::move(socket_), std::move(slot_), parser_->release());
        }
        return refuse(426, "the bench's live channel is a WebSocket", {{"Upgrade", "websocket"}});
    }
    route_ = site_.find(target.path);
    if (route_ == nullptr) {
        // With a body still to come the connection cannot be reused, so refuse() closes it. A
        // request that is already complete leaves the stream at the start of the next one, and the
        // connection may stay open.
        if (!parser_->is_done()) return refuse(404, "the bench has no such page or route");
        keepAlive_ = head.keep_alive();
        request_ = {};
        range_.clear();
        return send(errorAnswer(404, "the bench has no such page or route"), !keepAlive_);
    }
    // HEAD is taken wherever GET is; send() then leaves out the body.
    const bool fits =
        method == route_->method || (method == http::verb::head && route_->method == http::verb::get);
    if (!fits) {
        const bool get = route_->method == http::verb::get;
        return refuse(
            405,
            target.path + " takes " + (get ? "GET" : "POST") + ", not " + quoted(text(head.method_string())),
            {{"Allow", get ? "GET, HEAD" : "POST"}});
    }
    request_ = Request{method == http::verb::head,
                       target.path,
                       queryOf(target.query),
                       text(head[http::field::content_type]),
                       {}};
    keepAlive_ = head.keep_alive();
    // Only GET can be answered in part; for another method the range is empty and send() skips it.
    range_ = method == http::verb::get ? text(head[http::field::range]) : std::string();
    // Without a body the parser is done once the head is read, and there is nothing to wait for.
    if (parser_->is_done()) return dispatch();
    // A client that asks first sends its body only once told to go on.
    if (sameLetters(text(head[http::field::expect]), "100-continue")) {
        arm(stallTime);
        return asio::async_write(socket_, asio::buffer(continueAnswer, std::strlen(continueAnswer)),
                                 [self = shared_from_this()](beast::error_code error, std::size_t) {
                                     if (error) return self->closeNow();
                                     self->readBody();
                                 });
    }
    readBody();
}

// One deadline covers the whole body and is not renewed as pieces arrive, so a client that
// trickles bytes cannot hold the connection longer.
void HttpSession::readBody() {
    arm(bodyTime);
    http::async_read(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->bodyRead(error); });
}

void HttpSession::bodyRead(beast::error_code error) {
    if (timedOut_)
        return refuse(408, "the request body did not arrive within " + std::to_string(bodyTime.count()) +
                               " ms of its head");
    if (error == http::error::body_limit)
        return refuse(413, "the request is larger than the bench takes (1 MiB)");
    // The client left before its body was complete: the request is dropped and never reaches the
    // site.
    if (error == http::error::end_of_stream || error == http::error::partial_message ||
        error == asio::error::eof || error == asio::error::connection_reset ||
        error == asio::error::operation_aborted)
        return closeNow();
    if (error) return refuse(400, "the request's body is malformed (" + error.message() + ")");
    dispatch();
}

void HttpSession::dispatch() {
    // The client waits for its answer: no deadline while the bench works.
    disarm();
    request_.body = std::move(parser_->get().body());
    // The site may call back from another thread, so the answer is posted to the socket's executor
    // and the session's members are touched only there. The callback holds the session, which has
    // no operation of its own pending meanwhile.
    site_.answer(*route_, std::move(request_), [self = shared_from_this()](Answer answer) {
        asio::post(self->socket_.get_executor(), [self, answer = std::move(answer)]() mutable {
            self->send(std::move(answer), !self->keepAlive_);
        });
    });
}

// Answers with an error and then always closes, because part of the request may be unread and the
// next request's start unknown. Clearing the range and the HEAD mark keeps what an earlier request
// on this connection left there from shaping the message.
void HttpSession::refuse(int status, const std::string& message,
                         const std::vector<std::pair<std::string, std::string>>& headers) {
    Answer answer = errorAnswer(status, message);
    answer.headers = headers;
    request_.head = false;
    range_.clear();
    send(std::move(answer), true);
}

void HttpSession::send(Answer answer, bool close) {
    // answered_ counts the answers already written, so the one being sent is added: the answer
    // that reaches mostRequests is the connection's last.
    closeAfter_ = close || answered_ + 1 >= mostRequests;
    // The response is a member because the serializer refers to it across several asynchronous
    // writes.
    response_.emplace(static_cast<http::status>(answer.status), 11);
    Response& response = *response_;
    addCommonHeaders(response);
    if (!answer.type.empty()) response.set(http::field::content_type, answer.type);
    for (const auto& [name, value] : answer.headers) response.set(name, value);
    // Only a plain success is cut. For a body of 1000 bytes, "bytes=200-299" becomes a 206 with
    // "bytes 200-299/1000" and a length of 100.
    if (answer.status == 200 && !range_.empty()) {
        const ByteRange range = rangeOf(range_, answer.body.size());
        // Taken before the body is cut, since Content-Range names the size of the whole resource.
        const std::string size = std::to_string(answer.body.size());
        if (range.kind == ByteRange::Kind::span) {
            response.result(http::status::partial_content);
            response.set(http::field::content_range, "bytes " + std::to_string(range.first) + "-" +
                                                         std::to_string(range.last) + "/" + size);
            answer.body = answer.body.substr(range.first, range.last - range.first + 1);
        } else if (range.kind == ByteRange::Kind::unsatisfiable) {
            response.result(http::status::range_not_satisfiable);
            response.set(http::field::content_range, "bytes */" + size);
            answer.body.clear();
        }
    }
    response.set(http::field::accept_ranges, "bytes");
    response.keep_alive(!closeAfter_);
    // Measured before the body is moved away, and after any cut. HEAD thus states the length GET
    // would have, with no body behind it.
    const std::size_t length = answer.body.size();
    if (!request_.head) response.body() = std::move(answer.body);
    response.content_length(length);
    serializer_.emplace(response);
    writeSome();
}

// Piece by piece, so that the deadline counts from the client's last
// progress: a large picture may take a while to a slow client, a client
// that reads nothing is let go.
void HttpSession::writeSome() {
    arm(stallTime);
    http::async_write_some(socket_, *serializer_,
                           [self = shared_from_this()](beast::error_code error, std::size_t) {
                               if (error) return self->closeNow();
                               if (!self->serializer_->is_done()) return self->writeSome();
                               // The serializer goes before the response it refers to.
                               self->serializer_.reset();
                               self->response_.reset();
                               ++self->answered_;
                               if (self->closeAfter_) return self->linger();
                               self->waitForRequest();
                           });
}

// Closing a socket that still has unread input can make TCP reset the connection and destroy an
// answer the client has not read yet. So only the sending side is shut, and what still arrives is
// read and dropped until the client closes or the time is up.
void HttpSession::linger() {
    beast::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    // Set once and not renewed by dropWhatComes(), so a client that keeps sending is still cut off
    // after this time.
    arm(lingerTime);
    dropWhatComes();
}

void HttpSession::dropWhatComes() {
    socket_.async_read_some(asio::buffer(dropped_),
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                                // The client's close and the timer's cancel both end the loop
                                // here.
                                if (error) return self->closeNow();
                                self->dropWhatComes();
                            });
}

void HttpSession::closeNow() {
    // The timer's pending wait holds the session too; cancelling it lets the session, and with it
    // the connection's slot, go now and not at the deadline.
    disarm();
    // Errors are ignored because the client may have closed first, and the socket is closed either
    // way.
    beast::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

}  // namespace gaugeview
