// The HTTP library's server, made to hold against clients that misbehave:
// request heads are awaited by one thread for every connection at once
// (HeadReader), so slow or idle clients hold no worker; each request must
// arrive within a deadline; an answer to several byte ranges is the whole
// resource, never more; and a refused request ends its connection, since
// what else the client sent on it is not to be read as a request.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

#include "head_reader.h"

namespace gaugeview {

inline constexpr std::size_t workerThreads = 8;
inline constexpr std::size_t longestHead = 64 << 10;
inline constexpr std::size_t mostConnections = 500;
inline constexpr std::chrono::milliseconds headTime{5000};
inline constexpr std::chrono::milliseconds bodyTime{25000};     // after the head
inline constexpr std::chrono::milliseconds requestTime{30000};  // a body the workers read (chunked)

class GuardedServer : public httplib::Server {
public:
    // Bodies up to `longestBody` bytes are awaited before a worker takes the request.
    explicit GuardedServer(std::size_t longestBody);

    // After a bind: connections that arrive together wait for accept() in a
    // queue longer than the library's 5, beyond which the kernel drops them
    // for a second or more.
    void queueManyConnections();
    // Called by a handler: the connection closes after this request's answer.
    static void closeAfterAnswer(httplib::Response& response);

private:
    class Workers;
    bool process_and_close_socket(socket_t socket) override;
    void serve(Connection connection);

    HeadReader heads_;
    httplib::TaskQueue* workers_ = nullptr;  // the server's while it listens
};

}  // namespace gaugeview
