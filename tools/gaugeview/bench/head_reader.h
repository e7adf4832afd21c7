// Waits on every open connection of the bench at once, in one thread, for
// a whole request head, and for the body when the head gives its length,
// so that a client that sends slowly, or keeps its connection open doing
// nothing, holds no worker thread of the server; a request that is
// complete goes to the workers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gaugeview {

// A client's connection and what it sent that no request took yet.
struct Connection {
    int socket = -1;
    std::string received;
    int answered = 0;  // requests answered on it so far
};

struct HeadLimits {
    std::size_t longestHead;             // 431 beyond
    std::chrono::milliseconds headTime;  // from its first byte (or the connection) to its end; 408 beyond
    std::size_t longestBody;             // awaited here; a longer one goes on to be refused
    std::chrono::milliseconds bodyTime;  // from the head's end to the body's; 408 beyond
    std::chrono::milliseconds idleTime;  // between requests on a connection kept open
    std::size_t mostConnections;         // waiting at once; a new one beyond gets 503
};

class HeadReader {
public:
    using Ready = std::function<void(Connection)>;
    HeadReader(HeadLimits limits, Ready ready);
    ~HeadReader();
    HeadReader(const HeadReader&) = delete;
    HeadReader& operator=(const HeadReader&) = delete;

    // Waits for the connection's next request head; from any thread. After
    // stop() it closes the connection instead.
    void adopt(Connection connection);
    // Closes the connection once the answer written to it went out: what the
    // client still sends is read and dropped for a moment first, so that the
    // close does not reset the connection before the client read the answer.
    void retire(int socket);
    // Closes every connection waiting; returns when ready() is called no more.
    void stop();

private:
    struct Waiting {
        Connection connection;
        std::chrono::steady_clock::time_point deadline;
        bool started;  // a byte of the head arrived (or it is a new connection)
        bool retiring = false;
        std::size_t awaited = 0;  // once the head is in: the bytes of head and body
    };
    void run();
    void receive(Waiting& waiting, bool& done);
    void refuse(Waiting& waiting, std::vector<Waiting>& still, int status, const char* reason,
                const std::string& message);
    void wake();

    HeadLimits limits_;
    Ready ready_;
    std::mutex mutex_;
    std::vector<Connection> adopted_;  // given by adopt(), not yet waiting
    std::vector<int> retired_;         // given by retire()
    bool stopping_ = false;
    int wakeFd_ = -1;
    std::thread thread_;
};

}  // namespace gaugeview
