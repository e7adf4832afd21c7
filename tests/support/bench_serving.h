// The bench's server for the tests and the benchmark: on a free port of
// 127.0.0.1, run by a thread of its own from construction to destruction.
// It is bound before the thread starts, so a client may connect as soon as
// the constructor has returned; an assertion that leaves a test early still
// stops it and joins its thread. The server itself stays in
// bench_serving.cpp, since its Beast headers are slow to compile.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "bench.h"
#include "gauge_build_plan.h"

namespace gaugeview {
class BenchServer;
}

namespace bench_serving {

class ServerThread {
public:
    // The page starts with pictures at this scale.
    explicit ServerThread(gaugeview::Bench& bench, int startScale = 3);
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    int port() const;
    // The server's own, passed on.
    void watchModules();
    void buildModules(const std::vector<std::optional<gaugeview::BuildPlan>>& plans);
    std::size_t pagesClosedForMemory() const;

private:
    std::unique_ptr<gaugeview::BenchServer> server_;
    std::thread serving_;
};

}  // namespace bench_serving
