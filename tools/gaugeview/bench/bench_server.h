// The bench's HTTP server: the page, its script and style, and a fixed set
// of routes that read and change the bench. It answers only requests sent
// to the address it listens on (so that no page elsewhere reaches it
// through the browser), takes changes only as JSON, limits what a request
// may send and answers every bad request with a status and a message.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench.h"

namespace gaugeview {

class GuardedServer;
class ModuleWatcher;

// An address or port the bench cannot listen on.
class ListenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t longestBody = 1 << 20;            // a scenario, as JSON
inline constexpr std::size_t longestScenarioText = 256 << 10;  // its text
inline constexpr std::size_t longestRequest = 16 << 10;        // every other change

// The Host header values under which the bench answers for an address and
// port: the address itself and, on a loopback address, localhost.
std::vector<std::string> hostNamesFor(const std::string& address, int port);
// Whether a Host header names the bench; letter case aside.
bool hostAllowed(const std::string& host, const std::vector<std::string>& allowed);

class BenchServer {
public:
    // The page starts with pictures at this scale.
    BenchServer(Bench& bench, int startScale);
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // Binds to one address of this machine (IPv4 or IPv6, not a wildcard)
    // and a port, 0 for any free one; throws ListenError saying why not.
    void bind(const std::string& address, int port);
    int port() const { return port_; }
    std::string url() const;  // http://ADDRESS:PORT/
    // Serves until stop().
    void run();
    void stop();
    // From now on a module whose file changes is reloaded by itself, with
    // the values set so far.
    void watchModules();

private:
    void addRoutes();

    Bench& bench_;
    int startScale_;
    std::mutex benchMutex_;  // one request at a time in the bench and the modules
    std::unique_ptr<GuardedServer> server_;
    std::string address_;
    int port_ = 0;
    std::vector<std::string> hostNames_;
    // The state last answered, so that a change can be answered with only
    // what changed since; each page says which version it holds.
    nlohmann::json answeredState_;
    std::uint64_t answeredVersion_ = 0;
    bool answered_ = false;
    std::unique_ptr<ModuleWatcher> watcher_;  // last: it stops before the rest goes
};

}  // namespace gaugeview
