/*
 * Lets the HTTP library read and write a non-blocking way over a socket whose first bytes were
 * already received. Reads drain the buffer first and refill it from the socket when it is used up;
 * what remains in it is the unread rest. Waiting is done by poll before the transfer, bounded by
 * the timeouts, and for reads also by the deadline.
 */
#include "replay_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace gaugeview {
namespace {

// A hang-up or an error counts as ready, so that the following call on the socket reports it
// instead of the wait running out.
bool waitFor(int socket, short events, int milliseconds) {
    pollfd one{socket, events, 0};
    return poll(&one, 1, milliseconds) > 0 && (one.revents & (events | POLLHUP | POLLERR)) != 0;
}

// For another address family the ip becomes empty and the port keeps its value.
void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

}  // namespace

ReplayStream::ReplayStream(int socket, std::string received, std::chrono::milliseconds readTimeout,
                           std::chrono::milliseconds writeTimeout, Clock::time_point deadline)
    : socket_(socket),
      received_(std::move(received)),
      readTimeout_(readTimeout),
      writeTimeout_(writeTimeout),
      deadline_(deadline) {}

// With 300 ms left and a read timeout of 2000 ms it waits 300 ms. Less than a whole millisecond
// left counts as past the deadline.
bool ReplayStream::waitToRead() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    if (left.count() <= 0) return false;
    return waitFor(socket_, POLLIN, static_cast<int>(std::min(left, readTimeout_).count()));
}

// Buffered bytes count even after the deadline, as taking them needs no wait.
bool ReplayStream::is_readable() const { return taken_ < received_.size() || waitToRead(); }

bool ReplayStream::is_writable() const {
    return waitFor(socket_, POLLOUT, static_cast<int>(writeTimeout_.count()));
}

ssize_t ReplayStream::read(char* ptr, size_t size) {
    if (taken_ == received_.size()) {
        // The library reads a head byte by byte: take what has arrived at once.
        received_.clear();
        taken_ = 0;
        if (!waitToRead()) return -1;
        char bytes[4096];
        const ssize_t got = recv(socket_, bytes, sizeof bytes, MSG_DONTWAIT);
        // 0 means that the peer has closed, a negative value an error; the buffer is empty then,
        // and so is the unread rest.
        if (got <= 0) return got;
        received_.assign(bytes, static_cast<std::size_t>(got));
    }
    const std::size_t count = std::min(size, received_.size() - taken_);
    std::memcpy(ptr, received_.data() + taken_, count);
    taken_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t ReplayStream::write(const char* ptr, size_t size) {
    if (!is_writable()) return -1;
    // May send fewer bytes than asked; the result tells how many. MSG_NOSIGNAL makes a closed peer
    // an error here rather than a SIGPIPE.
    return send(socket_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

void ReplayStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, ip, port);
}

void ReplayStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, ip, port);
}

}  // namespace gaugeview
