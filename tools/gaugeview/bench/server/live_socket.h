// A page's live socket (a WebSocket): the bench sends on it every change
// as it happens, whoever made it, and the page sends its actions on it.
//
// What waits to be sent is shared with every other page: each module's
// newest picture and the state's changes are messages the bench made once,
// and the socket holds only references to them and the number of the
// state's version it has sent (the state feed says what comes next). They
// go in this order: pictures, the state, then the answers to the page's
// actions. A newer picture replaces one not sent yet, so that a page that
// falls behind gets the newest rather than every one between; a page far
// enough behind gets the whole state rather than the changes it lacks. A
// socket with more answers waiting than it may hold, or that takes no byte
// of a message for a while, is closed; so is the slowest page when what
// the pages hold passes its bound.
#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "beast_websocket.h"
#include "connection_slot.h"
#include "outgoing_message.h"
#include "state_feed.h"

namespace gaugeview {

// A picture as the page takes it: the module's index and the picture's
// serial, each 32 bits big-endian, then the PNG.
std::string pictureMessage(std::size_t module, int serial, const std::vector<std::uint8_t>& png);

class LiveSocket : public std::enable_shared_from_this<LiveSocket> {
public:
    struct Site {
        // The socket is open: it is to get every picture and the state.
        std::function<void(std::shared_ptr<LiveSocket>)> opened;
        // The page sent a message; readNext() reads its next.
        std::function<void(std::shared_ptr<LiveSocket>, std::string text, bool isText)> acted;
    };

    LiveSocket(boost::asio::ip::tcp::socket socket, ConnectionSlot slot, Site site, StateFeed& feed,
               MessageLedger& ledger);
    // Answers the page's upgrade request, then reads its messages.
    void start(boost::beast::http::request<boost::beast::http::string_body> upgrade);

    // From any thread.
    void offerPicture(std::size_t module, Message message);
    // The feed has a newer state.
    void offerState();
    void offerReply(std::string text);
    void readNext();
    bool closed() const { return closed_; }
    // Closes the socket and lets go at once of what waits.
    void close();
    // The messages this socket holds: the one being written and those that wait.
    std::vector<Message> held();

private:
    void writeNext();
    void writeChunk();
    void watchStall();
    void wake();  // starts writing unless it writes already; with the lock held
    void fail();

    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> socket_;
    ConnectionSlot slot_;
    Site site_;
    StateFeed& feed_;
    MessageLedger& ledger_;
    boost::beast::http::request<boost::beast::http::string_body> upgrade_;
    boost::beast::flat_buffer received_;
    boost::asio::steady_timer stall_;
    std::atomic<bool> closed_{false};

    std::mutex mutex_;  // what waits, offered from the bench's thread
    std::map<std::size_t, Message> pictures_;
    bool stateDue_ = false;  // the feed may have a newer state
    std::deque<Message> replies_;
    Message writing_;  // being written; null while none is
    bool busy_ = false;

    // On the socket's own strand.
    std::uint64_t version_ = 0;  // of the state sent last; 0: none yet
    std::size_t sent_ = 0;       // of writing_
    bool shut_ = false;
    std::chrono::steady_clock::time_point progress_;  // the last piece taken, or the message's start
    bool watching_ = false;                           // the stall timer runs
};

}  // namespace gaugeview
