#include "live_socket.h"

#include <boost/asio/post.hpp>

#include "server_limits.h"

namespace gaugeview {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// A message goes in pieces of this size, each a step of progress.
constexpr std::size_t pieceSize = 64 << 10;
constexpr int sentAhead = 128 << 10;
// A page that sends nothing, not even the answer to a ping, for this long has gone.
constexpr std::chrono::seconds silentPage{20};
// What the socket keeps for reading beyond this after a long action is given back.
constexpr std::size_t keptForReading = 64 << 10;

void putWord(std::string& bytes, std::uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((word >> shift) & 0xFF);
}

}  // namespace

std::string pictureMessage(std::size_t module, int serial, const std::vector<std::uint8_t>& png) {
    std::string message;
    message.reserve(8 + png.size());
    putWord(message, static_cast<std::uint32_t>(module));
    putWord(message, static_cast<std::uint32_t>(serial));
    message.append(png.begin(), png.end());
    return message;
}

LiveSocket::LiveSocket(asio::ip::tcp::socket socket, ConnectionSlot slot, Site site, StateFeed& feed,
                       MessageLedger& ledger)
    : socket_(std::move(socket)),
      slot_(std::move(slot)),
      site_(std::move(site)),
      feed_(feed),
      ledger_(ledger),
      stall_(socket_.get_executor()) {}

void LiveSocket::start(beast::http::request<beast::http::string_body> upgrade) {
    upgrade_ = std::move(upgrade);
    // What the system holds for the page stays small, so that a page that
    // falls behind has its stale pictures replaced here rather than queued
    // there, where nothing replaces them; and each message goes at once,
    // not held back to be joined with the next.
    beast::error_code ignored;
    socket_.next_layer().set_option(asio::socket_base::send_buffer_size(sentAhead), ignored);
    socket_.next_layer().set_option(asio::ip::tcp::no_delay(true), ignored);
    socket_.set_option(websocket::stream_base::timeout{headTime, silentPage, true});
    socket_.read_message_max(longestBody);
    socket_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(beast::http::field::server, "gaugeview"); }));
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
            std::string text = beast::buffers_to_string(self->received_.data());
            self->received_.consume(self->received_.size());
            if (self->received_.capacity() > keptForReading) self->received_.shrink_to_fit();
            self->site_.acted(self, std::move(text), self->socket_.got_text());
        });
    });
}

void LiveSocket::offerPicture(std::size_t module, Message message) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    pictures_[module] = std::move(message);
    wake();
}

void LiveSocket::offerState() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    stateDue_ = true;
    wake();
}

void LiveSocket::offerReply(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    if (replies_.size() >= mostReplies) {
        asio::post(socket_.get_executor(), [self = shared_from_this()] { self->fail(); });
        return;
    }
    replies_.push_back(ledger_.make(std::move(text), false));
    wake();
}

std::vector<Message> LiveSocket::held() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Message> held;
    if (closed_) return held;
    if (writing_) held.push_back(writing_);
    for (const auto& [module, picture] : pictures_) held.push_back(picture);
    held.insert(held.end(), replies_.begin(), replies_.end());
    return held;
}

void LiveSocket::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        pictures_.clear();
        replies_.clear();
        stateDue_ = false;
    }
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->fail(); });
}

void LiveSocket::wake() {
    if (busy_ || closed_) return;
    busy_ = true;
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->writeNext(); });
}

// Pictures first: the page shows each as it comes; then the state, which
// names the pictures; then the answers, which come after the state their
// changes made (the bench offers the state before the answer, so an
// answer taken here finds no state due).
void LiveSocket::writeNext() {
    Message next;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        writing_.reset();
        while (!next && !closed_) {
            if (!pictures_.empty()) {
                next = std::move(pictures_.begin()->second);
                pictures_.erase(pictures_.begin());
            } else if (stateDue_) {
                stateDue_ = false;
                lock.unlock();
                next = feed_.next(version_);
                lock.lock();
                if (next) stateDue_ = true;  // there may be more after it
            } else if (!replies_.empty()) {
                next = std::move(replies_.front());
                replies_.pop_front();
            } else {
                break;
            }
        }
        if (!next || closed_) {
            busy_ = false;
            return;
        }
        writing_ = next;
    }
    sent_ = 0;
    progress_ = std::chrono::steady_clock::now();
    watchStall();
    socket_.binary(writing_->binary);
    writeChunk();
}

void LiveSocket::writeChunk() {
    const std::string& bytes = writing_->bytes;
    const std::size_t size = std::min(pieceSize, bytes.size() - sent_);
    const bool last = sent_ + size == bytes.size();
    socket_.async_write_some(last, asio::buffer(bytes.data() + sent_, size),
                             [self = shared_from_this(), size, last](beast::error_code error, std::size_t) {
                                 if (error) return self->fail();
                                 self->sent_ += size;
                                 self->progress_ = std::chrono::steady_clock::now();
                                 if (!last) return self->writeChunk();
                                 self->writeNext();
                             });
}

// One timer for as long as messages go, set again only when it runs out,
// rather than for each piece: no message waits on setting or cancelling it.
void LiveSocket::watchStall() {
    if (watching_) return;
    watching_ = true;
    stall_.expires_at(progress_ + stallTime);
    stall_.async_wait([self = shared_from_this()](beast::error_code error) {
        self->watching_ = false;
        if (error || self->shut_ || !self->writing_) return;
        if (std::chrono::steady_clock::now() - self->progress_ >= stallTime) return self->fail();
        self->watchStall();
    });
}

void LiveSocket::fail() {
    if (shut_) return;
    shut_ = true;
    closed_ = true;
    stall_.cancel();
    beast::error_code ignored;
    socket_.next_layer().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.next_layer().close(ignored);
    std::lock_guard<std::mutex> lock(mutex_);
    pictures_.clear();
    replies_.clear();
    stateDue_ = false;
}

}  // namespace gaugeview
