// The bench's server for the tests and the benchmark: on a free port of
// 127.0.0.1, run by a thread of its own from construction to destruction.
// It is bound before the thread starts, so a client may connect as soon as
// the constructor has returned; an assertion that leaves a test early still
// stops it and joins its thread.
#pragma once

#include <thread>

#include "bench.h"
#include "bench_server.h"

namespace bench_serving {

class ServerThread {
public:
    // The page starts with pictures at this scale.
    explicit ServerThread(gaugeview::Bench& bench, int startScale = 3);
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    int port() const { return server_.port(); }
    gaugeview::BenchServer& server() { return server_; }

private:
    gaugeview::BenchServer server_;
    std::thread serving_;
};

}  // namespace bench_serving
