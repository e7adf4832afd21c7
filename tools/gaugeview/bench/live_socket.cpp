/*
 * Sends one page its pictures, state and answers over a WebSocket, and hands the page's messages
 * to the site's callbacks. The offer methods only queue under the mutex and call wake, which posts
 * writeNext to the socket's executor. writeNext takes one waiting item and writeChunk sends it in
 * pieces, then calls writeNext again until nothing waits. Reading goes one message at a time, the
 * next starting when readNext is called. An error, a stall or too many answers leads to fail,
 * which closes the socket and drops what waits.
 */
#include "live_socket.h"

#include <boost/asio/post.hpp>

#include "bench_json.h"
#include "server_limits.h"
#include "state_changes.h"

namespace gaugeview {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using nlohmann::json;

// A message goes in pieces of this size, each a step of progress.
constexpr std::size_t pieceSize = 64 << 10;
// Room for two pieces of 64 KiB.
constexpr int sentAhead = 128 << 10;
// A page that sends nothing, not even the answer to a ping, for this long has gone.
constexpr std::chrono::seconds silentPage{20};

// Appends the highest byte first, whatever the machine's own order: 258 becomes the bytes 0, 0, 1,
// 2.
void putWord(std::string& bytes, std::uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((word >> shift) & 0xFF);
}

// The state as what changed since the one the page holds: from the change
// published with it when the page holds that one, else worked out here.
std::string stateMessage(const StateOffer& offer, const std::shared_ptr<const json>& held) {
    // `base == held` compares pointers, not contents: the published change fits only if the page
    // holds that very object. A page that holds no state yet gets a single change with an empty
    // path, whose value is the whole state.
    json changes;
    if (held && offer.base == held && offer.changes)
        changes = *offer.changes;
    else if (held)
        changes = stateChanges(*held, *offer.state);
    else
        changes = json::array({{{"at", json::array()}, {"value", *offer.state}}});
    return jsonText({{"version", offer.state->at("version")}, {"changes", std::move(changes)}});
}

}  // namespace

std::shared_ptr<const std::string> pictureMessage(std::size_t module, int serial,
                                                  const std::vector<std::uint8_t>& png) {
    auto message = std::make_shared<std::string>();
    message->reserve(8 + png.size());
    putWord(*message, static_cast<std::uint32_t>(module));
    putWord(*message, static_cast<std::uint32_t>(serial));
    message->append(png.begin(), png.end());
    return message;
}

LiveSocket::LiveSocket(asio::ip::tcp::socket socket, ConnectionSlot slot, Site site)
    : socket_(std::move(socket)),
      slot_(std::move(slot)),
      site_(std::move(site)),
      stall_(socket_.get_executor()) {}

void LiveSocket::start(beast::http::request<beast::http::string_body> upgrade) {
    upgrade_ = std::move(upgrade);
    // What the system holds for the page stays small, so that a page that
    // falls behind has its stale pictures replaced here rather than queued
    // there, where nothing replaces them.
    beast::error_code ignored;
    socket_.next_layer().set_option(asio::socket_base::send_buffer_size(sentAhead), ignored);
    // headTime bounds the handshake and silentPage the quiet after it; `true` turns on the pings
    // that let a living but idle page answer in time.
    socket_.set_option(websocket::stream_base::timeout{headTime, silentPage, true});
    socket_.read_message_max(longestBody);
    socket_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(beast::http::field::server, "gaugeview"); }));
    // The request is a member because the accept uses it after start has returned; `self` likewise
    // keeps the socket alive until the handler has run.
    socket_.async_accept(upgrade_, [self = shared_from_this()](beast::error_code error) {
        if (error) return self->fail();
        self->site_.opened(self);
        self->readNext();
    });
}

void LiveSocket::readNext() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        if (self->closed_) return;
        self->socket_.async_read(self->received_, [self](beast::error_code error, std::size_t) {
            if (error) return self->fail();
            // The text is copied out before consume, which gives up the buffer's bytes so that the
            // next message starts in an empty one.
            std::string text = beast::buffers_to_string(self->received_.data());
            self->received_.consume(self->received_.size());
            self->site_.acted(self, std::move(text), self->socket_.got_text());
        });
    });
}

void LiveSocket::offerPicture(std::size_t module, std::shared_ptr<const std::string> message) {
    std::lock_guard<std::mutex> lock(mutex_);
    pictures_[module] = std::move(message);
    wake();
}

void LiveSocket::offerState(StateOffer offer) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = std::move(offer);
    wake();
}

void LiveSocket::offerReply(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // fail is posted, not called: it takes mutex_, which this thread already holds, and it must
    // run on the socket's executor.
    if (replies_.size() >= mostReplies) {
        asio::post(socket_.get_executor(), [self = shared_from_this()] { self->fail(); });
        return;
    }
    replies_.push_back(std::move(text));
    wake();
}

// writing_ stays true from here until writeNext finds nothing waiting, so offers made meanwhile
// start no second write.
void LiveSocket::wake() {
    if (writing_ || closed_) return;
    writing_ = true;
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->writeNext(); });
}

// Pictures first: the page shows each as it comes; then the state, which
// names the pictures; then the answers, which come after the state their
// changes made.
void LiveSocket::writeNext() {
    if (closed_) return;
    // The state is taken out under the lock but compared after it is released, so that offering
    // threads don't wait for the comparison.
    std::optional<StateOffer> state;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!pictures_.empty()) {
            message_ = std::move(pictures_.begin()->second);
            pictures_.erase(pictures_.begin());
            binary_ = true;
        } else if (state_) {
            state = std::move(state_);
            state_.reset();
        } else if (!replies_.empty()) {
            message_ = std::make_shared<const std::string>(std::move(replies_.front()));
            replies_.pop_front();
            binary_ = false;
        } else {
            writing_ = false;
            return;
        }
    }
    if (state) {
        message_ = std::make_shared<const std::string>(stateMessage(*state, held_));
        // Set before the bytes go out; if the write fails the socket closes, so no later change is
        // built on a state the page missed.
        held_ = state->state;
        binary_ = false;
    }
    sent_ = 0;
    socket_.binary(binary_);
    writeChunk();
}

// Sends the next piece as part of one message, `last` marking its end: 150000 bytes go as 65536,
// 65536 and 18928. Each piece gets a fresh stallTime.
void LiveSocket::writeChunk() {
    const std::size_t size = std::min(pieceSize, message_->size() - sent_);
    const bool last = sent_ + size == message_->size();
    // A timer handler already queued can't be cancelled and arrives without an error. Its older
    // number then differs from armed_, so it doesn't close a socket that has moved on.
    const unsigned armed = ++armed_;
    stall_.expires_after(stallTime);
    stall_.async_wait([self = shared_from_this(), armed](beast::error_code error) {
        if (!error && armed == self->armed_) self->fail();
    });
    socket_.async_write_some(last, asio::buffer(message_->data() + sent_, size),
                             [self = shared_from_this(), size, last](beast::error_code error, std::size_t) {
                                 if (error) return self->fail();
                                 self->sent_ += size;
                                 if (!last) return self->writeChunk();
                                 ++self->armed_;
                                 self->stall_.cancel();
                                 self->message_.reset();
                                 self->writeNext();
                             });
}

// The exchange lets the first caller do the work. Closing ends the pending operations with errors,
// whose handlers come back here and return at once.
void LiveSocket::fail() {
    if (closed_.exchange(true)) return;
    ++armed_;
    stall_.cancel();
    beast::error_code ignored;
    socket_.next_layer().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.next_layer().close(ignored);
    std::lock_guard<std::mutex> lock(mutex_);
    pictures_.clear();
    state_.reset();
    replies_.clear();
}

}  // namespace gaugeview
