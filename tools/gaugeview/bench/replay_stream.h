// A request's bytes for the HTTP library: first those that arrived with
// its head, then the connection's, each read waiting at most the read
// timeout and none past the request's deadline, so that a body sent slowly
// holds a worker for a bounded time only.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

namespace gaugeview {

class ReplayStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;
    ReplayStream(int socket, std::string received, std::chrono::milliseconds readTimeout,
                 std::chrono::milliseconds writeTimeout, Clock::time_point deadline);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

    // What arrived and no read took: the start of the next request.
    std::string unread() const { return received_.substr(taken_); }

private:
    bool waitToRead() const;

    int socket_;
    std::string received_;
    std::size_t taken_ = 0;
    std::chrono::milliseconds readTimeout_;
    std::chrono::milliseconds writeTimeout_;
    Clock::time_point deadline_;
};

}  // namespace gaugeview
