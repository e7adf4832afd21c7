#include "guarded_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include "replay_stream.h"

namespace gaugeview {
namespace {

thread_local bool closing = false;

// Several ranges in one answer can repeat the resource thousands of times;
// the whole resource once is an answer HTTP allows to any Range.
void oneRangeAtMost(httplib::Request& request) {
    if (request.ranges.size() > 1) request.ranges.clear();
}

}  // namespace

// The library's pool of workers, which stops the head reader before its
// own threads, so that no head arrives for a pool that is gone.
class GuardedServer::Workers : public httplib::ThreadPool {
public:
    explicit Workers(HeadReader& heads) : httplib::ThreadPool(workerThreads), heads_(heads) {}
    void shutdown() override {
        heads_.stop();
        httplib::ThreadPool::shutdown();
    }

private:
    HeadReader& heads_;
};

GuardedServer::GuardedServer(std::size_t longestBody)
    : heads_(HeadLimits{longestHead, headTime, longestBody, bodyTime,
                        std::chrono::seconds(keep_alive_timeout_sec_), mostConnections},
             [this](Connection connection) {
                 auto shared = std::make_shared<Connection>(std::move(connection));
                 workers_->enqueue([this, shared] { serve(std::move(*shared)); });
             }) {
    // A request the library found malformed may have left bytes of itself
    // unread; they are no next request.
    set_logger([](const httplib::Request&, const httplib::Response& response) {
        if (response.status == 400 || response.status == 413 || response.status == 414 ||
            response.status == 431)
            closing = true;
    });
    new_task_queue = [this] {
        auto* workers = new Workers(heads_);
        workers_ = workers;
        return workers;
    };
}

void GuardedServer::queueManyConnections() { ::listen(svr_sock_, SOMAXCONN); }

void GuardedServer::closeAfterAnswer(httplib::Response& response) {
    response.set_header("Connection", "close");
    closing = true;
}

bool GuardedServer::process_and_close_socket(socket_t socket) {
    heads_.adopt(Connection{socket, {}, 0});
    return true;
}

void GuardedServer::serve(Connection connection) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    ReplayStream stream(connection.socket, std::move(connection.received),
                        seconds(read_timeout_sec_) + milliseconds(read_timeout_usec_ / 1000),
                        seconds(write_timeout_sec_) + milliseconds(write_timeout_usec_ / 1000),
                        ReplayStream::Clock::now() + requestTime);
    closing = false;
    const bool last = static_cast<std::size_t>(connection.answered) + 1 >= keep_alive_max_count_;
    bool closed = false;
    const bool answered = process_request(stream, last, closed, oneRangeAtMost);
    ++connection.answered;
    if (answered && !closed && !last && !closing && is_running()) {
        connection.received = stream.unread();
        heads_.adopt(std::move(connection));
    } else if (closing) {
        heads_.retire(connection.socket);
    } else {
        shutdown(connection.socket, SHUT_RDWR);
        close(connection.socket);
    }
}

}  // namespace gaugeview
