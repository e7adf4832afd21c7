/*
 * Binds, then runs the server on a thread; the destructor must stop it before joining, or join
 * would wait on.
 */
#include "bench_serving.h"

namespace bench_serving {

ServerThread::ServerThread(gaugeview::Bench& bench, int startScale) : server_(bench, startScale) {
    server_.bind("127.0.0.1", 0);
    serving_ = std::thread([this] { server_.run(); });
}

ServerThread::~ServerThread() {
    server_.stop();
    serving_.join();
}

}  // namespace bench_serving
