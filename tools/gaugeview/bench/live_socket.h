// A page's live socket (a WebSocket): the bench sends on it every change
// as it happens, whoever made it, and the page sends its actions on it.
//
// What waits to be sent is this socket's own, never the bench's: each
// module's newest picture, the newest state and the answers to the page's
// actions, in that order. A newer picture or state replaces one not sent
// yet, so that a page that falls behind gets the newest rather than every
// one between; the state goes as what changed since the state this socket
// sent last. A socket with more answers waiting than it may hold, or that
// takes no byte of a message for a while, is closed.
#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "beast_websocket.h"
#include "connection_slot.h"

namespace gaugeview {

// A state for the pages, and what changed from the one published before it
// (`base`); each socket sends it as what changed since the one it sent last.
struct StateOffer {
    std::shared_ptr<const nlohmann::json> state;
    std::shared_ptr<const nlohmann::json> base;
    std::shared_ptr<const nlohmann::json> changes;  // from base to state
};

// A picture as the page takes it: the module's index and the picture's
// serial, each 32 bits big-endian, then the PNG.
std::shared_ptr<const std::string> pictureMessage(std::size_t module, int serial,
                                                  const std::vector<std::uint8_t>& png);

class LiveSocket : public std::enable_shared_from_this<LiveSocket> {
public:
    struct Site {
        // The socket is open: it is to get every picture and the state.
        std::function<void(std::shared_ptr<LiveSocket>)> opened;
        // The page sent a message; readNext() reads its next.
        std::function<void(std::shared_ptr<LiveSocket>, std::string text, bool isText)> acted;
    };

    LiveSocket(boost::asio::ip::tcp::socket socket, ConnectionSlot slot, Site site);
    // Answers the page's upgrade request, then reads its messages.
    void start(boost::beast::http::request<boost::beast::http::string_body> upgrade);

    // From any thread.
    void offerPicture(std::size_t module, std::shared_ptr<const std::string> message);
    void offerState(StateOffer offer);
    void offerReply(std::string text);
    void readNext();
    bool closed() const { return closed_; }

private:
    void writeNext();
    void writeChunk();
    void wake();  // starts writing unless it writes already; with the lock held
    void fail();

    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> socket_;
    ConnectionSlot slot_;
    Site site_;
    boost::beast::http::request<boost::beast::http::string_body> upgrade_;
    boost::beast::flat_buffer received_;
    boost::asio::steady_timer stall_;
    unsigned armed_ = 0;
    std::atomic<bool> closed_{false};

    std::mutex mutex_;  // what waits, offered from the bench's thread
    std::map<std::size_t, std::shared_ptr<const std::string>> pictures_;
    std::optional<StateOffer> state_;
    std::deque<std::string> replies_;
    bool writing_ = false;

    // The message being written, on the socket's own strand.
    std::shared_ptr<const std::string> message_;
    bool binary_ = false;
    std::size_t sent_ = 0;
    std::shared_ptr<const nlohmann::json> held_;  // the state the page holds, as last sent
};

}  // namespace gaugeview
