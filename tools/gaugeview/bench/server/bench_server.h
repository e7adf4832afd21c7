// The bench's server: the page, its script and style, a fixed table of
// routes that read and change the bench, and each page's live socket, on
// which every change goes out as it happens. It answers only requests sent
// to the address it listens on (so that no page elsewhere reaches it
// through the browser), takes changes only as JSON, limits what a request
// may send and answers every bad request with a status and a message.
//
// A few threads serve every connection; the bench itself is changed on one
// thread alone, the one that runs the server, so that no connection waits
// on another's change and no module's process outlives the thread that
// started it.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench.h"
#include "bench_admission.h"
#include "bench_routes.h"
#include "http_session.h"
#include "live_socket.h"
#include "outgoing_message.h"
#include "server_limits.h"
#include "state_feed.h"

namespace gaugeview {

class ModuleWatcher;
class SourceWatcher;
class BuildRunner;
struct BuildPlan;

// An address or port the bench cannot listen on.
class ListenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BenchServer : private HttpSite {
public:
    // The page starts with pictures at this scale.
    BenchServer(Bench& bench, int startScale);
    ~BenchServer() override;
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // Binds to one address of this machine (IPv4 or IPv6, not a wildcard)
    // and a port, 0 for any free one; throws ListenError saying why not.
    void bind(const std::string& address, int port);
    int port() const { return port_; }
    std::string url() const;  // http://ADDRESS:PORT/
    // Serves until stop(). The calling thread carries out every change to
    // the bench; the modules' processes it starts end with it.
    void run();
    // From any thread.
    void stop();
    // From now on a module whose file changes is reloaded by itself, with
    // the values set so far.
    void watchModules();
    // From now on each module with a plan is built when its sources change
    // (one build at a time); a good build changes the module file, which
    // watchModules() reloads. `plans` are by module, none for a module the
    // bench does not build. Before run(), or while it runs.
    void buildModules(const std::vector<std::optional<BuildPlan>>& plans);
    // Pages closed so far because what the pages held passed its bound.
    std::size_t pagesClosedForMemory() const { return closedForMemory_; }

private:
    // HttpSite
    const std::vector<std::string>& hostNames() const override { return hostNames_; }
    const std::string& ownUrl() const override { return url_; }
    const Route* find(const std::string& path) const override { return routes_.find(path); }
    void answer(const Route& route, Request request, std::function<void(Answer)> done) override;
    void goLive(boost::asio::ip::tcp::socket socket, ConnectionSlot slot,
                boost::beast::http::request<boost::beast::http::string_body> upgrade) override;

    void accept();
    void refuseBusy(boost::asio::ip::tcp::socket socket);
    // On the bench's thread.
    void opened(const std::shared_ptr<LiveSocket>& page);
    void acted(const std::shared_ptr<LiveSocket>& page, const std::string& text, bool isText);
    void pictureDrawn(std::size_t index, IsolatedModule& module);
    void publish();
    // Past the bound on what the pages hold: the slowest pages closed.
    void limitMemory();
    // The newest picture of a module as a message for the pages, made once.
    Message newestPicture(std::size_t index, IsolatedModule& module);
    // While the flight plays: the next frame at its time, on the bench's thread.
    void schedulePlayer();
    std::vector<std::shared_ptr<LiveSocket>> livePages();

    Bench& bench_;
    BenchRoutes routes_;
    std::string address_;
    int port_ = 0;
    std::vector<std::string> hostNames_;
    std::string url_;
    std::atomic<std::size_t> open_{0};  // connections
    // What every page is sent, made once; before the sockets, which hold it.
    std::atomic<bool> limitDue_{false};
    std::atomic<std::size_t> closedForMemory_{0};
    MessageLedger ledger_;
    StateFeed feed_{ledger_};
    // The pages' sockets, the state last published and each module's
    // newest picture (its serial and message), on the bench's thread.
    std::vector<std::weak_ptr<LiveSocket>> pages_;
    std::shared_ptr<const nlohmann::json> published_;
    struct Picture {
        int serial = -1;
        Message message;
    };
    std::vector<Picture> pictures_;

    // Last but the watcher: what their handlers hold goes before the rest.
    boost::asio::io_context network_;
    boost::asio::io_context benchThread_;
    boost::asio::ip::tcp::acceptor acceptor_{network_};
    boost::asio::steady_timer acceptPause_{network_};
    boost::asio::steady_timer player_{benchThread_};
    std::unique_ptr<ModuleWatcher> watcher_;  // it stops before the rest goes
    // The modules each build command builds.
    std::vector<std::vector<std::size_t>> builtBy_;
    std::unique_ptr<BuildRunner> builder_;                        // then the builds end
    std::vector<std::unique_ptr<SourceWatcher>> sourceWatchers_;  // first of all: they start builds
};

}  // namespace gaugeview
