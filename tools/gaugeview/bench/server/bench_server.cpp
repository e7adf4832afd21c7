/*
 * Lets pages reach the bench over HTTP and live sockets, with the bench's work queued on one
 * thread and the connections served by several others. Requests, pages' actions, file watches and
 * builds are posted to benchThread_ and carried out there one at a time; a change is followed by
 * publish(), which sends the open pages what is new. Pictures take a shorter way, from a module's
 * hook through pictureDrawn straight to the pages. bind() must come before run(), which blocks
 * until stop().
 */
#include "bench_server.h"

#include <arpa/inet.h>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <cstdio>
#include <thread>

#include "bench_json.h"
#include "build_runner.h"
#include "gauge_build_plan.h"
#include "module_watcher.h"
#include "source_watcher.h"
#include "slowest_pages.h"
#include "state_changes.h"

namespace gaugeview {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using nlohmann::json;

// An IPv6 address has colons of its own, so it needs brackets before a port can follow: "::1"
// becomes "[::1]".
std::string hostPart(const std::string& address) {
    return address.find(':') == std::string::npos ? address : "[" + address + "]";
}

// A page's action: {"id": ..., "post": "/api/value", ...the POST's fields},
// carried out as that POST; the answer says which action it answers and
// what the change adds to the state, or why it failed.
json carryOut(const BenchRoutes& routes, const std::string& text, bool isText) {
    // Stays null until the id has been read, so a text that is not valid JSON is still answered,
    // with "reply": null.
    json id = nullptr;
    try {
        if (!isText) throw RequestError(400, "the bench takes a page's actions as JSON text");
        const json action = parseObject(text, longestBody);
        // An id of another type is not echoed, but the action is still carried out.
        if (const auto given = action.find("id");
            given != action.end() && (given->is_number() || given->is_string()))
            id = *given;
        const std::string path = textField(action, "post", 100);
        const Route* route = routes.find(path);
        // A GET's route exists but has an empty change, and is refused like an unknown path.
        if (route == nullptr || !route->change)
            throw RequestError(404, "the bench has no change " + quoted(path));
        // The route is known only after parsing, so the text was first held to the general limit
        // and now to the route's own.
        if (text.size() > route->longestBody)
            throw RequestError(413, "the action is " + std::to_string(text.size()) + " bytes; " + path +
                                        " takes at most " + std::to_string(route->longestBody));
        // The change gets the whole action as its body; "id" and "post" stay in it, and no change
        // reads fields of those names.
        json reply = route->change(action);
        reply["reply"] = id;
        return reply;
    } catch (const std::exception& error) {
        // The failure goes through the same function as an HTTP request's, so a page sees the same
        // message and details either way, with the status as a field.
        const Answer failed = failureAnswer(error);
        json reply = json::parse(failed.body);
        reply["reply"] = id;
        reply["status"] = failed.status;
        return reply;
    }
}

}  // namespace

// Each module gets a hook that leads back to this object; the destructor takes the hooks off
// again.
BenchServer::BenchServer(Bench& bench, int startScale)
    : bench_(bench),
      routes_(bench, startScale),
      ledger_(mostHeldForPages,
              [this] {
                  // The exchange lets only the first call post a check while one is still waiting.
                  // The check is posted rather than made here because it walks the pages and
                  // pictures, which belong to the bench's thread.
                  if (!limitDue_.exchange(true)) asio::post(benchThread_, [this] { limitMemory(); });
              }),
      pictures_(bench.moduleCount()) {
    for (std::size_t i = 0; i < bench_.moduleCount(); ++i)
        bench_.module(i).onPicture([this, i](IsolatedModule& module) { pictureDrawn(i, module); });
}

// The source watchers go first, since their callbacks call builder_. The builder and the module
// watcher follow, since theirs post work that uses this object. The bench was handed in from
// outside and may live on, so its hooks are emptied.
BenchServer::~BenchServer() {
    sourceWatchers_.clear();
    builder_.reset();
    watcher_.reset();
    for (std::size_t i = 0; i < bench_.moduleCount(); ++i) bench_.module(i).onPicture({});
}

void BenchServer::bind(const std::string& address, int port) {
    in_addr v4{};
    in6_addr v6{};
    // inet_pton takes numeric addresses only, so a host name is refused here without being looked
    // up. IPv6 is tried only if the text is not IPv4.
    const bool isV4 = inet_pton(AF_INET, address.c_str(), &v4) == 1;
    const bool isV6 = !isV4 && inet_pton(AF_INET6, address.c_str(), &v6) == 1;
    if (!isV4 && !isV6)
        throw ListenError("--listen takes an IP address of this machine, not " + quoted(address));
    if ((isV4 && v4.s_addr == htonl(INADDR_ANY)) || (isV6 && IN6_IS_ADDR_UNSPECIFIED(&v6)))
        throw ListenError("--listen takes one address of this machine, not " + address +
                          ": the bench answers only requests sent to the address it listens on");
    // The port must already lie between 0 and 65535: the cast keeps 16 bits, so 65536 would become
    // 0, which asks for a free port.
    const tcp::endpoint endpoint(asio::ip::make_address(address), static_cast<unsigned short>(port));
    boost::system::error_code error;
    acceptor_.open(endpoint.protocol(), error);
    // Only SO_REUSEADDR: SO_REUSEPORT would let a second bench share the port.
    if (!error) acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
    // Each step runs only if the ones before it succeeded, so the first error is the one that
    // reaches the check below.
    if (!error) acceptor_.bind(endpoint, error);
    // Connections that arrive together wait for accept() in a long queue.
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        acceptor_.close(error);
        if (port == 0)
            throw ListenError("cannot listen on " + address + " (is it an address of this machine?)");
        throw ListenError(
            "cannot listen on " + hostPart(address) + ":" + std::to_string(port) +
            " (is the port in use, or the address not this machine's? --port 0 takes a free one)");
    }
    address_ = address;
    // Read back from the socket, because port 0 lets the system choose. The host names and the URL
    // are built from this port and must come after it.
    port_ = acceptor_.local_endpoint().port();
    hostNames_ = hostNamesFor(address, port_);
    url_ = url();
}

std::string BenchServer::url() const { return "http://" + hostNames_.at(0) + "/"; }

// The calling thread becomes the bench's thread until stop().
void BenchServer::run() {
    // Without the guards, run() on either context would return as soon as it had nothing queued.
    const auto networkWork = asio::make_work_guard(network_);
    const auto benchWork = asio::make_work_guard(benchThread_);
    asio::post(network_, [this] { accept(); });
    std::vector<std::thread> threads;
    for (int i = 0; i < networkThreads; ++i) threads.emplace_back([this] { network_.run(); });
    benchThread_.run();
    // The network threads must have ended before the vector is destroyed, since destroying a
    // joinable std::thread ends the program.
    network_.stop();
    for (std::thread& thread : threads) thread.join();
}

// Both contexts may be stopped from any thread. Handlers still queued are not run.
void BenchServer::stop() {
    benchThread_.stop();
    network_.stop();
}

void BenchServer::watchModules() {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < bench_.moduleCount(); ++i) paths.push_back(bench_.module(i).path());
    watcher_ = std::make_unique<ModuleWatcher>(paths, [this](std::size_t index) {
        // The watcher only reports the index; the reload itself waits its turn among the bench's
        // other work.
        asio::post(benchThread_, [this, index] {
            bench_.reload(index);
            publish();
        });
    });
}

void BenchServer::buildModules(const std::vector<std::optional<BuildPlan>>& plans) {
    // The old watchers call builder_, so they must be gone before it is.
    sourceWatchers_.clear();
    builder_.reset();
    // Modules built by the same command in the same folder share its builds.
    std::vector<BuildCommand> commands;
    // Maps a module to its command, and builtBy_ maps back. If modules 0 and 2 share a command and
    // module 1 has its own, commandOf is {0, 1, 0} and builtBy_ is {{0, 2}, {1}}.
    std::vector<std::size_t> commandOf(plans.size());
    builtBy_.clear();
    for (std::size_t module = 0; module < plans.size() && module < bench_.moduleCount(); ++module) {
        if (!plans[module]) continue;
        const BuildCommand& command = plans[module]->command;
        std::size_t found = 0;
        while (found < commands.size() &&
               (commands[found].arguments != command.arguments || commands[found].folder != command.folder))
            ++found;
        if (found == commands.size()) {
            commands.push_back(command);
            builtBy_.emplace_back();
        }
        commandOf[module] = found;
        builtBy_[found].push_back(module);
    }
    // With nothing to build, builder_ stays null, and no source watcher is made that could call
    // it.
    if (commands.empty()) return;
    builder_ = std::make_unique<BuildRunner>(
        std::move(commands),
        [this](std::size_t command) {
            asio::post(benchThread_, [this, command] {
                // The list may have been rebuilt, and be shorter, since this was posted.
                if (command >= builtBy_.size()) return;
                for (const std::size_t module : builtBy_[command]) routes_.news().buildStarted(module);
                publish();
            });
        },
        [this](std::size_t command, const BuildOutcome& outcome) {
            // The outcome is copied into the handler, which runs after this callback has returned
            // and its reference may be gone.
            asio::post(benchThread_, [this, command, outcome] {
                if (command >= builtBy_.size()) return;
                for (const std::size_t module : builtBy_[command]) routes_.news().buildEnded(module, outcome);
                publish();
            });
        });
    for (std::size_t module = 0; module < plans.size() && module < bench_.moduleCount(); ++module) {
        if (!plans[module]) continue;
        const std::size_t command = commandOf[module];
        // Told on the bench's thread, before the watch can start a build.
        const std::string shown = plans[module]->command.shown;
        // Copied for the same reason: the handler runs later, when the caller's plans may no
        // longer exist.
        const std::vector<std::string> watched = plans[module]->watched;
        asio::post(benchThread_,
                   [this, module, shown, watched] { routes_.news().buildPlanned(module, shown, watched); });
        // Sources that cannot be watched (out of inotify's watches, say)
        // leave the module to its file's watch.
        try {
            sourceWatchers_.push_back(
                std::make_unique<SourceWatcher>(plans[module]->watched, plans[module]->leftOut,
                                                [this, command] { builder_->request(command); }));
        } catch (const std::exception& error) {
            // Posted after buildPlanned, so it also runs after it on the single bench thread and
            // takes the plan back.
            asio::post(benchThread_, [this, module] { routes_.news().buildNotPlanned(module); });
            std::fprintf(stderr, "gaugeview: %s is not built by the bench: %s\n",
                         bench_.module(module).name().c_str(), error.what());
        }
    }
}

void BenchServer::accept() {
    // Each connection gets a strand of its own, so its handlers never overlap although several
    // threads run network_.
    acceptor_.async_accept(
        asio::make_strand(network_), [this](boost::system::error_code error, tcp::socket socket) {
            // The acceptor is closing: returning without another accept() ends the chain.
            if (error == asio::error::operation_aborted || !acceptor_.is_open()) return;
            if (error) {  // out of descriptors, say: try again in a moment
                acceptPause_.expires_after(std::chrono::milliseconds(100));
                return acceptPause_.async_wait([this](boost::system::error_code) { accept(); });
            }
            if (open_ >= mostConnections)
                refuseBusy(std::move(socket));
            else
                std::make_shared<HttpSession>(std::move(socket), ConnectionSlot(open_),
                                              static_cast<HttpSite&>(*this))
                    ->start();
            // Asks for the next connection only after this one has been handed on, so one accept
            // is pending at a time.
            accept();
        });
}

// As much of the answer as the socket takes at once: a client beyond the
// limit holds nothing.
void BenchServer::refuseBusy(tcp::socket socket) {
    const std::string body = jsonText({{"error", "the bench has too many connections open; try again"}});
    const std::string answer =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; charset=utf-8\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + body;
    boost::system::error_code ignored;
    // The send below must not hold up a network thread for a client that does not read, so what
    // does not fit at once is dropped.
    socket.non_blocking(true, ignored);
    socket.send(asio::buffer(answer), 0, ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

void BenchServer::answer(const Route& route, Request request, std::function<void(Answer)> done) {
    // Turns failures into answers, so that done is called for a refused request too. The route is
    // captured by reference, which holds because the list of routes does not change after
    // construction.
    const auto carry = [this, &route](const Request& asked) {
        try {
            return route.read ? route.read(asked) : routes_.answerChange(route, asked);
        } catch (const std::exception& error) {
            return failureAnswer(error);
        }
    };
    // Routes that do not touch the bench are answered on the calling thread, even during a long
    // change.
    if (!route.readsBench) return done(carry(request));
    asio::post(benchThread_, [this, &route, carry, request = std::move(request), done = std::move(done)] {
        Answer answered = carry(request);
        // Published even if the change failed, since it may have got part of the way; publish()
        // sends nothing if the state is the same.
        if (route.change) publish();
        done(std::move(answered));
    });
}

void BenchServer::goLive(tcp::socket socket, ConnectionSlot slot,
                         boost::beast::http::request<boost::beast::http::string_body> upgrade) {
    // Both callbacks carry the page's shared_ptr into the posted handler, so the page exists until
    // the handler has run, even if its connection ends first.
    LiveSocket::Site site{
        [this](std::shared_ptr<LiveSocket> page) {
            asio::post(benchThread_, [this, page] { opened(page); });
        },
        [this](std::shared_ptr<LiveSocket> page, std::string text, bool isText) {
            asio::post(benchThread_,
                       [this, page, text = std::move(text), isText] { acted(page, text, isText); });
        },
    };
    std::make_shared<LiveSocket>(std::move(socket), std::move(slot), std::move(site), feed_, ledger_)
        ->start(std::move(upgrade));
}

std::vector<std::shared_ptr<LiveSocket>> BenchServer::livePages() {
    std::vector<std::shared_ptr<LiveSocket>> live;
    std::vector<std::weak_ptr<LiveSocket>> kept;
    // Pages that are gone or closed are dropped from pages_ on the way, so the list is cleaned
    // whenever it is read. It has no lock and belongs to the bench's thread.
    for (const auto& weak : pages_)
        if (auto page = weak.lock(); page && !page->closed()) {
            live.push_back(page);
            kept.push_back(weak);
        }
    pages_.swap(kept);
    return live;
}

// A new page gets every picture and the whole state.
void BenchServer::opened(const std::shared_ptr<LiveSocket>& page) {
    for (std::size_t i = 0; i < bench_.moduleCount(); ++i)
        if (Message picture = newestPicture(i, bench_.module(i))) page->offerPicture(i, std::move(picture));
    // The page must be in the list before publish(): with no page open, that would clear the feed
    // instead of filling it.
    pages_.push_back(page);
    publish();
    // Offered separately, because publish() returns early if nothing has changed since the pages
    // already open were last told.
    page->offerState();
}

void BenchServer::acted(const std::shared_ptr<LiveSocket>& page, const std::string& text, bool isText) {
    const json reply = carryOut(routes_, text, isText);
    // The state is offered before the reply, and the page's next message is asked for only after
    // both, so one page's actions are carried out in order.
    publish();
    page->offerReply(jsonText(reply));
    page->readNext();
}

// Gives the module's picture at scale 1 as a message all pages share, or null if there is none or
// it is too large. It is encoded again only if the serial has moved on or no message is stored.
Message BenchServer::newestPicture(std::size_t index, IsolatedModule& module) {
    Picture& newest = pictures_.at(index);
    if (module.picture() == nullptr || tooLargeAt(*module.picture(), 1)) {
        newest = {};
        return nullptr;
    }
    if (newest.serial != module.serial() || !newest.message)
        newest = {module.serial(), ledger_.make(pictureMessage(index, module.serial(), module.png(1)), true)};
    return newest.message;
}

// The moment a module's process has drawn: to every page, before the rest
// of the change is made. Encoded once, whatever the number of pages.
void BenchServer::pictureDrawn(std::size_t index, IsolatedModule& module) {
    const auto pages = livePages();
    // With nobody to send to, the stored message is let go as well; opened() has it made again for
    // the next page.
    if (pages.empty()) {
        pictures_.at(index) = {};
        return;
    }
    const Message picture = newestPicture(index, module);
    if (!picture) return;
    for (const auto& page : pages) page->offerPicture(index, picture);
}

void BenchServer::limitMemory() {
    // Cleared before the work, so that a limit passed while this runs posts another check instead
    // of being lost.
    limitDue_ = false;
    // Messages may have been released between the posting and now.
    if (ledger_.held() <= ledger_.bound()) return;
    const auto pages = livePages();
    // One entry per page, in the order of pages: the indices slowestPagesPast returns are used for
    // both.
    std::vector<std::vector<Message>> held;
    for (const auto& page : pages) held.push_back(page->held());
    // The feed and pictures_ hold these messages themselves, so closing a page would not free
    // them.
    std::vector<Message> kept = feed_.kept();
    for (const Picture& picture : pictures_)
        if (picture.message) kept.push_back(picture.message);
    for (const std::size_t slowest : slowestPagesPast(held, kept, ledger_.bound())) {
        pages[slowest]->close();
        ++closedForMemory_;
    }
}

void BenchServer::schedulePlayer() {
    const auto due = bench_.nextFrameDue();
    if (!due) {
        player_.cancel();
        return;
    }
    // The timer is already set for this moment, and setting it again would cancel the pending
    // wait.
    if (player_.expiry() == *due) return;
    // Moving the expiry cancels a wait still pending; its handler then gets an error and returns
    // without advancing.
    player_.expires_at(*due);
    player_.async_wait([this](const boost::system::error_code& error) {
        if (error) return;
        try {
            bench_.advance(std::chrono::steady_clock::now());
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "gaugeview: the flight stopped: %s\n", failure.what());
            // Paused so that the same failing frame is not tried over and over.
            bench_.pause();
        }
        // Calls schedulePlayer() in turn, which sets the timer for the next frame; this is what
        // keeps the flight going.
        publish();
    });
}

void BenchServer::publish() {
    // Comes before the check for pages, so the flight plays on with no page open.
    schedulePlayer();
    const auto pages = livePages();
    if (pages.empty()) {
        // Forgotten so that the next page to open starts from a whole state, not from changes to
        // one it never had.
        published_.reset();
        feed_.forget();
        return;
    }
    // Shared and const: the feed and published_ hold the same object without copying it.
    auto state = std::make_shared<const json>(routes_.state());
    if (published_) {
        // Only what differs from the last published state is worked out; if nothing does, no page
        // is disturbed.
        const json changes = stateChanges(*published_, *state);
        if (changes.empty()) return;
        feed_.publish(state, &changes);
    } else {
        feed_.publish(state, nullptr);
    }
    // Moved last, once the comparison and the feed are done with it; it is the base for the next
    // comparison.
    published_ = std::move(state);
    for (const auto& page : pages) page->offerState();
}

}  // namespace gaugeview
