/*
 * Serves the bench over HTTP: the page's files, the state as JSON, pictures as PNG, and the
 * changes a page asks for. A request passes the pre-routing handler (refusalOf, then the method
 * check) and reaches a route, which guarded runs under benchMutex_ with its failures turned into
 * statuses. Changes are answered through sendState or streamChange, which compare with
 * answeredState_, the one state last answered, shared by all pages. bind has to come before run,
 * as it fills the hostNames_ that requests are checked against; the module watcher reloads under
 * the same mutex.
 */
#include "bench_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "bench_admission.h"
#include "bench_json.h"
#include "bench_page.h"
#include "bench_requests.h"
#include "change_answer.h"
#include "default_scenario.h"
#include "guarded_server.h"
#include "module_watcher.h"
#include "state_changes.h"

namespace gaugeview {
namespace {

using nlohmann::json;

// The largest picture the bench encodes, in pixels after scaling.
constexpr long long largestPicture = 32LL << 20;
constexpr int largestScale = 16;
constexpr std::size_t longestValueText = 64;

// The leading 1LL makes the whole product 64 bits wide. The bound is 33,554,432 pixels: a canvas
// of 600 x 400 passes at scale 11 (29,040,000) and is too large at 12 (34,560,000).
bool tooLargeAt(const host::Canvas& canvas, int scale) {
    return 1LL * canvas.width() * canvas.height() * scale * scale > largestPicture;
}
constexpr std::size_t longestSourceName = 100;

// Gives the text for answers that reach the error handler with a status but no body, such as the
// library's own 404 or 413.
const char* defaultMessage(int status) {
    switch (status) {
        case 400:
            return "the request is malformed";
        case 404:
            return "the bench has no such page or route";
        case 405:
            return "the route does not take this method";
        case 413:
            return "the request is larger than the bench takes (1 MiB)";
        case 414:
            return "the address is too long";
        default:
            return "the request failed";
    }
}

// Two steps with two outcomes: wholeField bounds the number to 0..1,048,576, so the cast to size_t
// loses nothing, and only then does the bench's own count decide. With 3 modules, index 3 gives
// the 404.
std::size_t moduleField(const json& body, const Bench& bench) {
    const long long index = wholeField(body, "module", 0, 1 << 20);
    if (static_cast<std::size_t>(index) >= bench.moduleCount())
        throw RequestError(404, "no module " + std::to_string(index) + ": the bench has " +
                                    std::to_string(bench.moduleCount()) + ", counted from 0");
    return static_cast<std::size_t>(index);
}

// The lookup throws for a reason that the table lacks, so a new BenchError::Reason needs its
// status here too.
int statusFor(BenchError::Reason reason) {
    static const std::map<BenchError::Reason, int> statuses = {
        {BenchError::Reason::noSuchModule, 404},
        {BenchError::Reason::stopped, 409},
        {BenchError::Reason::noScenario, 409},
        {BenchError::Reason::tooLong, 422},
    };
    return statuses.at(reason);
}

// "SOURCE:LINE: what" names the line of a scenario error.
json scenarioErrorDetails(const std::string& message, const std::string& source) {
    json details = json::object();
    // Only a message that begins with "SOURCE:" can carry a line; another one yields an empty
    // object.
    if (message.compare(0, source.size() + 1, source + ":") != 0) return details;
    const std::size_t start = source.size() + 1;
    // For the source "a.scenario" and the message "a.scenario:12: bad", start is 11 and end stops
    // at 13, on the second colon, so the line is 12.
    std::size_t end = start;
    while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
    // At most eight digits go to stoi, so the largest, 99,999,999, still fits an int. No digits,
    // or digits without the closing colon, give no line.
    if (end > start && end < message.size() && message[end] == ':' && end - start < 9)
        details["line"] = std::stoi(message.substr(start, end - start));
    return details;
}

// A name for the page's scenario in messages: the file's name without any
// folder, printable, short.
std::string sourceName(const std::string& given) {
    std::string name =
        given.substr(given.find_last_of("/\\") == std::string::npos ? 0 : given.find_last_of("/\\") + 1);
    // With colons gone from the name, the first colon of "SOURCE:LINE:" ends the source. The
    // removal comes before the cut, so control characters do not use up the 100 bytes.
    name.erase(
        std::remove_if(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ':'; }),
        name.end());
    if (name.size() > longestSourceName) name.resize(longestSourceName);
    return name.empty() ? "page scenario" : name;
}

// A file name for a download, from the module's own name.
std::string downloadName(const std::string& name, const char* ending) {
    std::string safe;
    // The result stands between quotes in a Content-Disposition header, so quotes, line breaks and
    // slashes must not get through. Each byte other than a letter, a digit, '-' or '_' becomes
    // '_': "fuel left" gives "fuel_left.png", and an empty name "gauge.png".
    for (const char c : name)
        safe += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return (safe.empty() ? std::string("gauge") : safe) + ending;
}

// A number is turned back into its digits, so that 42 and "42" go the same way through
// resolveToken. A field that is missing or of the wrong kind gives 400; a token that does not
// resolve, or that no module reads, gives 422.
TokenTarget tokenField(const json& body, const Bench& bench) {
    const auto found = body.find("token");
    if (found == body.end()) throw RequestError(400, "the request lacks \"token\"");
    std::string text;
    if (found->is_string())
        text = found->get<std::string>();
    else if (found->is_number_integer() || found->is_number_unsigned())
        text = found->dump();
    else
        throw RequestError(400, "\"token\" must be a token number or name");
    if (text.size() > longestValueText) throw RequestError(400, "\"token\" is too long");
    std::string problem;
    const auto target = resolveToken(text, problem);
    if (!target) throw RequestError(422, problem);
    // Only the tokens the modules read: the page shows them, and the bench
    // keeps a value for each.
    const auto controls = bench.controls();
    if (std::none_of(controls.begin(), controls.end(),
                     [&](const Control& c) { return c.token == target->token; }))
        throw RequestError(422, "no module on the bench reads token " + std::to_string(target->token));
    return *target;
}

// Both forms of a value end in parseBenchValue: a JSON number is written out by formatNumber
// first, a text goes in as it stands. "noText": true wins over a "value" sent along with it.
BenchValue valueField(const json& body, const TokenTarget& target) {
    try {
        if (flagField(body, "noText", false)) return noTextValue(target);
        const auto found = body.find("value");
        if (found == body.end()) throw RequestError(400, "the request lacks \"value\"");
        if (found->is_number()) return parseBenchValue(target, formatNumber(found->get<double>()));
        return parseBenchValue(target, textField(body, "value", longestValueText));
    } catch (const std::invalid_argument& error) {
        // RequestError derives from std::runtime_error, not from std::invalid_argument, so the 400
        // thrown above passes this catch with its own status.
        throw RequestError(422, error.what());
    }
}

// How a change is answered: the whole state as JSON, or, for a page that
// says which version of the state it holds ("since"), only what changed
// since with the new pictures at "scale" in one answer.
struct AnswerForm {
    std::optional<std::uint64_t> since;
    int scale = 1;
};

// A body without "since" leaves the optional empty, which is what asks for the whole state. With
// "since" but no "scale", the pictures come at scale 1.
AnswerForm answerFormOf(const json& body) {
    AnswerForm form;
    // Versions count changes; a page's numbers are exact up to 2^53.
    if (body.contains("since"))
        form.since = static_cast<std::uint64_t>(wholeField(body, "since", 0, 1LL << 53));
    if (body.contains("scale")) {
        if (!form.since)
            throw RequestError(400, "\"scale\" goes with \"since\": the pictures come with the changes");
        form.scale = static_cast<int>(wholeField(body, "scale", 1, largestScale));
    }
    return form;
}

bool isLoopback(const std::string& address) {
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string hostPart(const std::string& address) {
    return address.find(':') == std::string::npos ? address : "[" + address + "]";
}

}  // namespace

std::vector<std::string> hostNamesFor(const std::string& address, int port) {
    std::vector<std::string> names = {hostPart(address) + ":" + std::to_string(port)};
    if (isLoopback(address)) names.push_back("localhost:" + std::to_string(port));
    // A browser leaves out the port it takes by default.
    if (port == 80) {
        names.push_back(hostPart(address));
        if (isLoopback(address)) names.push_back("localhost");
    }
    return names;
}

bool hostAllowed(const std::string& host, const std::vector<std::string>& allowed) {
    return std::any_of(allowed.begin(), allowed.end(),
                       [&](const std::string& name) { return sameLetters(host, name); });
}

// The handlers that addRoutes registers keep this and work on bench_ by reference, so the
// BenchServer and the Bench must both stay in place for as long as requests can arrive.
BenchServer::BenchServer(Bench& bench, int startScale)
    : bench_(bench), startScale_(startScale), server_(std::make_unique<GuardedServer>(longestBody)) {
    server_->set_payload_max_length(longestBody);
    // Only SO_REUSEADDR: the library's SO_REUSEPORT would let a second bench
    // share the port with this one.
    server_->set_socket_options([](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_->set_keep_alive_timeout(2);
    // A page keeps its connection for its changes rather than making a new
    // one every fifth, the library's default; an idle one still closes
    // after two seconds, and every request keeps its own deadlines.
    server_->set_keep_alive_max_count(1000);
    server_->set_read_timeout(5);
    server_->set_write_timeout(5);
    // no-store matters because the same address gives other bytes after a change or a new drawing.
    // The content policy lets images come from blob: and data: addresses besides the bench itself,
    // and like X-Frame-Options it keeps the page out of frames.
    server_->set_default_headers({
        {"Cache-Control", "no-store"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "no-referrer"},
        {"Content-Security-Policy",
         "default-src 'self'; img-src 'self' blob: data:; frame-ancestors 'none'; base-uri 'none'; "
         "form-action 'none'"},
    });
    addRoutes();
}

// Defined here, where GuardedServer and ModuleWatcher are complete types, as unique_ptr needs in
// order to delete them.
BenchServer::~BenchServer() = default;

// Sorts out unusable addresses before a socket is bound, and reports failures as ListenError. The
// members are set only at the end, so a failed call leaves them as they were.
void BenchServer::bind(const std::string& address, int port) {
    in_addr v4{};
    in6_addr v6{};
    const bool isV4 = inet_pton(AF_INET, address.c_str(), &v4) == 1;
    const bool isV6 = !isV4 && inet_pton(AF_INET6, address.c_str(), &v6) == 1;
    if (!isV4 && !isV6)
        throw ListenError("--listen takes an IP address of this machine, not " + quoted(address));
    if ((isV4 && v4.s_addr == htonl(INADDR_ANY)) || (isV6 && IN6_IS_ADDR_UNSPECIFIED(&v6)))
        throw ListenError("--listen takes one address of this machine, not " + address +
                          ": the bench answers only requests sent to the address it listens on");
    // The port that the system picks replaces the 0, so that the host names and url() carry the
    // number clients really connect to.
    if (port == 0) {
        port = server_->bind_to_any_port(address);
        if (port <= 0)
            throw ListenError("cannot listen on " + address + " (is it an address of this machine?)");
    } else if (!server_->bind_to_port(address, port)) {
        throw ListenError(
            "cannot listen on " + hostPart(address) + ":" + std::to_string(port) +
            " (is the port in use, or the address not this machine's? --port 0 takes a free one)");
    }
    server_->queueManyConnections();
    address_ = address;
    port_ = port;
    hostNames_ = hostNamesFor(address, port);
}

// Needs a successful bind: before it hostNames_ is empty and at(0) throws.
std::string BenchServer::url() const { return "http://" + hostNames_.at(0) + "/"; }

// Blocks the calling thread until stop() is called from another one.
void BenchServer::run() { server_->listen_after_bind(); }

void BenchServer::stop() { server_->stop(); }

// The paths go in module order, so an index into them is also the bench's own. The callback takes
// benchMutex_, which keeps a reload from landing in the middle of a route's work.
void BenchServer::watchModules() {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < bench_.moduleCount(); ++i) paths.push_back(bench_.module(i).path());
    watcher_ = std::make_unique<ModuleWatcher>(paths, [this](std::size_t index) {
        std::lock_guard<std::mutex> lock(benchMutex_);
        bench_.reload(index);
    });
}

// The helpers below are lambdas that get copied into the handlers, which run long after this
// method has returned. Those that read the bench or the answered state expect benchMutex_ to be
// held: guarded takes it for a route, and the provider in streamChange takes it for itself.
void BenchServer::addRoutes() {
    using httplib::Request;
    using httplib::Response;
    using Work = std::function<void(const Request&, Response&)>;

    // The routes and the one method each takes.
    static const std::map<std::string, std::string> routes = {
        {"/api/state", "GET"},           {"/api/picture", "GET"},          {"/api/version", "GET"},
        {"/api/scenario-line", "GET"},   {"/api/builtin-scenario", "GET"}, {"/api/value", "POST"},
        {"/api/reset", "POST"},          {"/api/click", "POST"},           {"/api/view", "POST"},
        {"/api/restart", "POST"},        {"/api/scenario", "POST"},        {"/api/scenario/seek", "POST"},
        {"/api/scenario/close", "POST"},
    };

    // Runs ahead of the routes and before a body is read. Handled ends the request with the answer
    // set here; Unhandled passes it on to the library's routing.
    server_->set_pre_routing_handler([this](const Request& request, Response& response) {
        using Handled = httplib::Server::HandlerResponse;
        if (const auto refusal = refusalOf(request, hostNames_, url())) {
            sendError(response, refusal->status, refusal->message);
            // A body may still wait unread on the connection, where its bytes would be taken for
            // the next request, so the connection does not outlive a refusal.
            GuardedServer::closeAfterAnswer(response);
            return Handled::Handled;
        }
        const std::string& method = request.method;
        // A route registered below but left out of the table would skip the method check, and a
        // wrong method would get a 404 instead of the 405.
        const auto route = routes.find(request.path);
        const bool page = request.path == "/" || findPageFile(request.path.substr(1)) != nullptr;
        if (route == routes.end() && !page) return Handled::Unhandled;  // no such route: 404
        const std::string allowed = route != routes.end() ? route->second : "GET";
        // The library answers HEAD through the Get handlers, so a GET route takes both, and the
        // Allow header names both.
        const bool fits = method == allowed || (method == "HEAD" && allowed == "GET");
        if (!fits) {
            response.set_header("Allow", allowed == "GET" ? "GET, HEAD" : allowed);
            sendError(response, 405, request.path + " takes " + allowed + ", not " + quoted(method));
            GuardedServer::closeAfterAnswer(response);
            return Handled::Handled;
        }
        return Handled::Unhandled;
    });
    // Also runs for error statuses that the routes set themselves. A body that is already there
    // holds the more exact message and must stay.
    server_->set_error_handler([](const Request&, Response& response) {
        if (response.body.empty()) sendError(response, response.status, defaultMessage(response.status));
    });
    // Takes what guarded does not: exceptions that are no std::exception, and those from handlers
    // it does not wrap, such as the page files'.
    server_->set_exception_handler([](const Request&, Response& response, std::exception_ptr) {
        sendError(response, 500, "the bench failed on this request");
    });

    // Each route's work, one request at a time, its failures as statuses.
    const auto guarded = [this](Work work) {
        return [this, work](const Request& request, Response& response) {
            try {
                // The lock lives inside the try block, so it is released before a catch block
                // writes the error. It also ends with the handler, and so does not cover a chunked
                // answer, which is produced later.
                std::lock_guard<std::mutex> lock(benchMutex_);
                work(request, response);
            } catch (const RequestError& error) {
                // RequestError is a std::exception as well, so it has to be caught before the
                // general case, or its status and details would be lost.
                sendError(response, error.status(), error.what(), error.details());
            } catch (const BenchError& error) {
                sendError(response, statusFor(error.reason()), error.what());
            } catch (const std::exception& error) {
                sendError(response, 500, std::string("the bench failed: ") + error.what());
            }
        };
    };
    // The pictures drawn since the state last answered, other than those
    // already sent, at the scale the page asks for; one too large at that
    // scale the page asks for by itself, and hears why.
    const auto picturesSince = [this](const AnswerForm& form, bool known,
                                      const std::vector<AnswerPicture>& sent) {
        // Has to run before keepAnswered, as it compares with answeredState_. The entries point at
        // the bytes that module.png refers to, so they must be written out while the lock is still
        // held.
        std::vector<AnswerPicture> pictures;
        for (std::size_t i = 0; i < bench_.moduleCount(); ++i) {
            IsolatedModule& module = bench_.module(i);
            const host::Canvas* canvas = module.picture();
            if (canvas == nullptr) continue;
            // If the module's serial was 5 in the state last answered and is 6 now, its picture
            // goes; if it is still 5, the page has it. Without a known state there is nothing to
            // compare with, and unchanged pictures go too.
            const json* before = known ? &answeredState_.at("modules") : nullptr;
            if (before && i < before->size() && before->at(i).at("serial") == module.serial()) continue;
            const bool gone = std::any_of(sent.begin(), sent.end(), [&](const AnswerPicture& picture) {
                return picture.module == i && picture.serial == module.serial();
            });
            if (gone) continue;
            if (tooLargeAt(*canvas, form.scale)) continue;
            pictures.push_back({i, module.serial(), form.scale, &module.png(form.scale, PngSpeed::fast)});
        }
        return pictures;
    };
    // What changed since the version the page holds, and the state kept as
    // the one answered last.
    const auto stateNow = [this] {
        json state = benchState(bench_);
        // This is the scale the server was started with, not the "scale" of a request.
        state["scale"] = startScale_;
        return state;
    };
    // Whether the state last answered is the one the page holds.
    const auto holds = [this](const AnswerForm& form) {
        // One state is kept for all pages. If one page holds version 7 and another has since been
        // answered with version 8, the first no longer matches and gets the whole state. The
        // form's since must be set.
        return answered_ && answeredVersion_ == *form.since;
    };
    const auto changesSince = [this, stateNow, holds](const AnswerForm& form, json extra) {
        json state = stateNow();
        const std::uint64_t version = bench_.version();
        const bool known = holds(form);
        json head = std::move(extra);
        head["since"] = *form.since;
        head["version"] = version;
        // A page whose version is not the one kept gets a single change: an empty path with the
        // whole state as its value.
        head["changes"] = known ? stateChanges(answeredState_, state)
                                : json::array({{{"at", json::array()}, {"value", state}}});
        return std::make_pair(std::move(head), std::move(state));
    };
    const auto keepAnswered = [this](json state) {
        // Must run under the same lock under which the state was read; a change in between would
        // pair the old state with the new version, and later differences would miss it.
        answeredState_ = std::move(state);
        answeredVersion_ = bench_.version();
        answered_ = true;
    };
    // The state after a change: whole, or what changed since the version the
    // page holds together with the pictures drawn since, in one answer.
    const auto sendState = [picturesSince, changesSince, keepAnswered, stateNow, holds](
                               Response& response, const AnswerForm& form, json extra = json::object()) {
        if (!form.since) {
            json state = stateNow();
            // Extras such as a click's "hit" go into a copy. The kept state must hold only what
            // stateNow gives, or the next comparison would report them as changes.
            json whole = state;
            whole.update(extra);
            sendJson(response, whole);
            keepAnswered(std::move(state));
            return;
        }
        // The pictures and the changes are both worked out against the state answered before, so
        // keepAnswered has to come last.
        const std::vector<AnswerPicture> pictures = picturesSince(form, holds(form), {});
        auto [head, state] = changesSince(form, std::move(extra));
        response.set_content(changeAnswer(std::move(head), pictures), changeAnswerType);
        keepAnswered(std::move(state));
    };
    // A change for a page that holds a state, answered as it happens: the
    // answer begins, the change is made, each module's new picture goes the
    // moment it has come from the module's process, then what changed. The
    // request was read and checked before; a failure from here on is the
    // last part's "error".
    const auto streamChange = [this, picturesSince, changesSince, keepAnswered, holds](
                                  Response& response, const AnswerForm& form, std::function<void()> change) {
        // The library calls the provider after the route's handler has returned and released its
        // lock. The provider therefore captures by value and locks again; as another request may
        // have come in between, it works out what the page holds only once it has the lock.
        response.set_chunked_content_provider(changeAnswerType, [this, form, change, picturesSince,
                                                                 changesSince, keepAnswered, holds](
                                                                    std::size_t, httplib::DataSink& sink) {
            std::lock_guard<std::mutex> lock(benchMutex_);
            bool open = true;
            // After the first failed write nothing more is sent, but the change itself still runs
            // to its end.
            const auto write = [&](const std::string& part) {
                if (open && !sink.write(part.data(), part.size())) open = false;
            };
            const bool known = holds(form);
            std::vector<AnswerPicture> sent;
            // The callbacks refer to locals of this provider. hooks is declared after sent, write
            // and the lock, so its destructor clears the callbacks while all three still exist,
            // also when the change throws.
            struct Hooks {
                Bench& bench;
                ~Hooks() {
                    for (std::size_t i = 0; i < bench.moduleCount(); ++i) bench.module(i).onPicture({});
                }
            } hooks{bench_};
            for (std::size_t i = 0; i < bench_.moduleCount(); ++i)
                bench_.module(i).onPicture([&, i](IsolatedModule& module) {
                    // Such a picture is left out by picturesSince too; the page still learns of it
                    // from the module's new serial in the changes.
                    if (tooLargeAt(*module.picture(), form.scale)) return;
                    sent.push_back({i, module.serial(), form.scale, &module.png(form.scale, PngSpeed::fast)});
                    write(picturePart(sent.back()));
                });
            try {
                change();
                // Picks up what the callbacks did not send, such as the pictures of modules that
                // this change did not redraw when the page's version is not the one kept.
                std::vector<AnswerPicture> pictures = picturesSince(form, known, sent);
                for (const AnswerPicture& picture : pictures) write(picturePart(picture));
                // Each module draws once a change: a picture sent early is
                // the one the state shows.
                sent.insert(sent.end(), pictures.begin(), pictures.end());
                auto [head, state] = changesSince(form, json::object());
                write(lastPart(std::move(head), sent));
                // The answer ends before the state it replaces is freed.
                if (open) sink.done();
                keepAnswered(std::move(state));
            } catch (const std::exception& error) {
                // The status has already gone out, so the failure can only travel inside the
                // answer. The kept state is not replaced here, so a later answer still compares
                // with the one before the change.
                write(lastPart({{"error", std::string("the bench failed: ") + error.what()}}, {}));
                if (open) sink.done();
            }
            // False tells the library that the answer was broken off.
            return open;
        });
    };

    for (const PageFile& file : pageFiles()) {
        const std::string name = file.name;
        std::string pattern = "/";  // a regular expression: the dots as dots
        // "index.html" gives "/index\.html"; a bare dot would match any character. Only dots are
        // escaped, so a file's name must hold no other character with a meaning in a regular
        // expression.
        for (const char c : name) pattern += c == '.' ? std::string("\\.") : std::string(1, c);
        // Holds the table's entry by reference, so the entries of pageFiles() must outlive the
        // server. The bench is not touched, hence no guarded here.
        const auto serveFile = [&file](const Request&, Response& response) {
            response.set_content(reinterpret_cast<const char*>(file.bytes), file.size,
                                 contentTypeOf(file.name));
        };
        server_->Get(pattern, serveFile);
        if (name == "index.html") server_->Get("/", serveFile);
    }

    // An empty form asks for the whole state, which also becomes the one that later "since"
    // requests are compared with.
    server_->Get("/api/state", guarded([sendState](const Request&, Response& response) {
                     sendState(response, AnswerForm{});
                 }));
    // What a page polls to follow changes made elsewhere: cheap to answer.
    server_->Get("/api/version", guarded([this](const Request&, Response& response) {
                     // Unlike /api/state this leaves answeredState_ alone, so polling does not
                     // cost another page its match.
                     sendJson(response, {{"version", bench_.version()}});
                 }));

    server_->Get(
        "/api/picture", guarded([this](const Request& request, Response& response) {
            const long long index = queryNumber(request, "module", 0, 1 << 20);
            if (static_cast<std::size_t>(index) >= bench_.moduleCount())
                throw RequestError(404, "no module " + std::to_string(index) + " on the bench");
            const int scale = static_cast<int>(queryNumber(request, "scale", 1, largestScale, 1));
            IsolatedModule& module = bench_.module(static_cast<std::size_t>(index));
            const host::Canvas* canvas = module.picture();
            // Comes before the size check, which needs a canvas. The module's error, if it has
            // one, goes along to say why there is no picture.
            if (canvas == nullptr)
                throw RequestError(404, module.name() + " has drawn nothing" +
                                            (module.error().empty() ? std::string() : ": " + module.error()));
            if (tooLargeAt(*canvas, scale))
                throw RequestError(422, "at scale " + std::to_string(scale) + " the picture would be " +
                                            std::to_string(1LL * canvas->width() * scale) + " x " +
                                            std::to_string(1LL * canvas->height() * scale) +
                                            " pixels; choose a smaller scale");
            // The parameter counts by being there, whatever its value. A download is encoded for
            // size, a picture for the page for speed.
            const bool download = request.has_param("download");
            const auto& bytes = module.png(scale, download ? PngSpeed::small : PngSpeed::fast);
            if (download)
                response.set_header("Content-Disposition",
                                    "attachment; filename=\"" + downloadName(module.name(), ".png") + "\"");
            // The same counter as a module's "serial" in the state, so a client can tell which
            // drawing these bytes show.
            response.set_header("X-Gauge-Serial", std::to_string(module.serial()));
            response.set_content(reinterpret_cast<const char*>(bytes.data()), bytes.size(), "image/png");
        }));

    server_->Get("/api/scenario-line", guarded([this](const Request&, Response& response) {
                     response.set_header("Content-Disposition", "attachment; filename=\"bench.scenario\"");
                     response.set_content(bench_.scenarioLine() + "\n", "text/plain; charset=utf-8");
                 }));

    server_->Get("/api/builtin-scenario", guarded([](const Request&, Response& response) {
                     // The same text that /api/scenario parses when its body says "builtin": true.
                     response.set_content(defaultScenarioText(), "text/plain; charset=utf-8");
                 }));

    server_->Post("/api/value",
                  guarded([this, sendState, streamChange](const Request& request, Response& response) {
                      // Everything in the body is checked before the bench is changed, as a
                      // streamed answer can no longer turn into an error status once it has begun.
                      // The value is copied into the change, which runs after this handler has
                      // returned.
                      const json body = parseBody(request, longestRequest);
                      const AnswerForm form = answerFormOf(body);
                      const TokenTarget target = tokenField(body, bench_);
                      const BenchValue value = valueField(body, target);
                      if (form.since)
                          return streamChange(response, form, [this, value] { bench_.set(value); });
                      bench_.set(value);
                      sendState(response, form);
                  }));

    // {"token": ...} back to its start value, or {"all": true} every token.
    server_->Post("/api/reset", guarded([this, sendState](const Request& request, Response& response) {
                      const json body = parseBody(request, longestRequest);
                      const AnswerForm form = answerFormOf(body);
                      // "all" wins, and a token sent with it is not looked at. With neither of
                      // them, tokenField throws the 400.
                      if (flagField(body, "all", false))
                          bench_.resetAll();
                      else
                          bench_.reset(tokenField(body, bench_));
                      sendState(response, form);
                  }));

    server_->Post("/api/click", guarded([this, sendState](const Request& request, Response& response) {
                      const json body = parseBody(request, longestRequest);
                      const AnswerForm form = answerFormOf(body);
                      const std::size_t module = moduleField(body, bench_);
                      // The bounds are those of a 32-bit int, so the casts lose nothing; negative
                      // points are let through to the bench.
                      const int x = static_cast<int>(wholeField(body, "x", INT32_MIN, INT32_MAX));
                      const int y = static_cast<int>(wholeField(body, "y", INT32_MIN, INT32_MAX));
                      const bool hit = bench_.click(module, x, y);
                      sendState(response, form, {{"hit", hit}});
                  }));

    server_->Post("/api/view", guarded([this, sendState](const Request& request, Response& response) {
                      const json body = parseBody(request, longestRequest);
                      const AnswerForm form = answerFormOf(body);
                      // A missing "outside" falls back to the present setting, so a body without
                      // it switches nothing.
                      bench_.setOutside(flagField(body, "outside", bench_.outside()));
                      sendState(response, form);
                  }));

    server_->Post("/api/restart", guarded([this, sendState](const Request& request, Response& response) {
                      const json body = parseBody(request, longestRequest);
                      const AnswerForm form = answerFormOf(body);
                      bench_.restart(moduleField(body, bench_));
                      sendState(response, form);
                  }));

    server_->Post(
        "/api/scenario", guarded([this, sendState](const Request& request, Response& response) {
            // The whole scenario text comes in this body, hence longestBody where the other routes
            // take longestRequest.
            const json body = parseBody(request, longestBody);
            const AnswerForm form = answerFormOf(body);
            Scenario scenario;
            if (flagField(body, "builtin", false)) {
                scenario = parseScenario(defaultScenarioText(), "built-in flight");
            } else {
                const std::string text = textField(body, "text", longestScenarioText);
                // A page may send a long path, so up to 4096 bytes are taken before sourceName
                // cuts them down to the file's name. A missing "source" becomes "page scenario".
                const std::string source =
                    sourceName(body.contains("source") ? textField(body, "source", 4096) : std::string());
                try {
                    // A text that does not parse is answered from here, before load is called, so
                    // the bench keeps the scenario it had.
                    scenario = parseScenario(text, source);
                } catch (const ScenarioError& error) {
                    throw RequestError(422, error.what(), scenarioErrorDetails(error.what(), source));
                }
            }
            // Copied because load is given the scenario by move, while the catch below still needs
            // the name to find the line number in the message.
            const std::string loadedSource = scenario.source;
            try {
                bench_.load(std::move(scenario));
            } catch (const ScenarioError& error) {
                throw RequestError(422, error.what(), scenarioErrorDetails(error.what(), loadedSource));
            }
            sendState(response, form);
        }));

    server_->Post("/api/scenario/seek",
                  guarded([this, sendState](const Request& request, Response& response) {
                      const json body = parseBody(request, longestRequest);
                      const AnswerForm form = answerFormOf(body);
                      // The bounds fit an int, so the cast below is exact. A frame beyond the
                      // scenario's ends, a negative one included, is left to bench_.seek.
                      const long long frame = wholeField(body, "frame", -1000000000, 1000000000);
                      bench_.seek(static_cast<int>(frame));
                      sendState(response, form);
                  }));

    server_->Post("/api/scenario/close",
                  guarded([this, sendState](const Request& request, Response& response) {
                      // Only the answer's form is read from the body, but the body must still pass
                      // parseBody before the scenario is closed.
                      const AnswerForm form = answerFormOf(parseBody(request, longestRequest));
                      bench_.close();
                      sendState(response, form);
                  }));
}

}  // namespace gaugeview
