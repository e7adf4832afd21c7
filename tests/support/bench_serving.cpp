/*
 * Runs a BenchServer on its own thread for the life of the object. Binding to port 0 lets the
 * system choose a free port, which port() reports. The destructor stops the server first, since
 * joining waits for run() to return.
 */
#include "bench_serving.h"

#include "bench_server.h"

namespace bench_serving {

ServerThread::ServerThread(gaugeview::Bench& bench, int startScale)
    : server_(std::make_unique<gaugeview::BenchServer>(bench, startScale)) {
    server_->bind("127.0.0.1", 0);
    serving_ = std::thread([this] { server_->run(); });
}

ServerThread::~ServerThread() {
    server_->stop();
    serving_.join();
}

int ServerThread::port() const { return server_->port(); }

void ServerThread::watchModules() { server_->watchModules(); }

void ServerThread::buildModules(const std::vector<std::optional<gaugeview::BuildPlan>>& plans) {
    server_->buildModules(plans);
}

std::size_t ServerThread::pagesClosedForMemory() const { return server_->pagesClosedForMemory(); }

}  // namespace bench_serving
