// The bench's server against clients that misbehave, all on 127.0.0.1:
// answers to many byte ranges, clients that send their heads or bodies
// slowly, requests a browser sends for another site's page, requests whose
// host or body length can be read in two ways, heads past the limit, and a
// page's socket that reads nothing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench_client.h"
#include "bench_serving.h"
#include "memory_in_use.h"
#include "server_limits.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Opens a blocking IPv4 connection to the loopback address. The caller owns the returned
// descriptor and must close it; -1 means no connection was made, which is why callers check for a
// value of 0 or more before sending.
int connectTo(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port and address go into the structure in network byte order, hence htons here and htonl
    // below.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(socket);
        return -1;
    }
    return socket;
}

// Expects a single send to take the whole string. The ASSERT leaves this helper alone, not the
// test that called it, so a failed send is recorded and the caller runs on. MSG_NOSIGNAL turns a
// write to a closed connection into an error return; without it SIGPIPE would end the test
// process.
void sendAll(int socket, const std::string& bytes) {
    ASSERT_EQ(send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// What the server sends until it closes the connection, or the time is up.
std::string readUntilClosed(int socket, std::chrono::milliseconds within) {
    // The deadline is set once, so a server that keeps sending small pieces cannot stretch the
    // wait.
    const auto until = Clock::now() + within;
    std::string received;
    char bytes[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd one{socket, POLLIN, 0};
        // The time left is tested before it reaches poll, because a negative timeout there means
        // waiting without limit.
        if (left <= 0 || poll(&one, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t got = recv(socket, bytes, sizeof bytes, 0);
        // 0 is an orderly close, a negative value an error such as a reset. Both end the reading
        // and keep what came before, so the result alone does not tell a close from a timeout.
        if (got <= 0) break;
        received.append(bytes, static_cast<std::size_t>(got));
    }
    return received;
}

// "HTTP/1.1 " is nine characters, so "HTTP/1.1 408 ..." gives 408. An empty answer, or one that
// starts differently, gives 0, which matches no expected status.
int statusOf(const std::string& answer) {
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : 0;
}

// Splits at the first empty line and skips its four bytes. Chunk framing in the body would be left
// as it is. Without a complete head the result is empty, which then fails to parse as JSON.
std::string bodyOf(const std::string& answer) {
    const auto end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// Gives each test a fresh one-module bench with a server running on it, and the means to reach it
// over the client or a raw socket.
class BenchHostileClients : public testing::Test {
protected:
    std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }
    // A new client for every call, so parallel askers share no client object.
    std::unique_ptr<bench_client::Client> client(int seconds = 10) const {
        return std::make_unique<bench_client::Client>(server.port(), std::chrono::seconds(seconds));
    }

    // The bench is declared before the server, which is built on it. Members are destroyed in
    // reverse order, so the server goes first and does not outlive the bench it serves.
    gaugeview::Bench bench{gaugeview::BenchSetup{.modules = {MODULE_FIXTURE}, .process = {GAUGEVIEW}}};
    bench_serving::ServerThread server{bench};
};

TEST_F(BenchHostileClients, ManyRangesGetTheResourceOnceAndTheBenchStaysUp) {
    const std::vector<std::string> paths = {"/bench.js", "/api/picture?module=0&scale=16"};
    std::vector<std::size_t> sizes;
    for (const std::string& path : paths) {
        const auto whole = client()->get(path);
        ASSERT_TRUE(whole) << path;
        ASSERT_EQ(whole->status, 200) << path;
        // Kept in the order of paths: sizes[0] belongs to /bench.js, and the single-range cases
        // below rely on that.
        sizes.push_back(whole->body.size());
    }
    // 2,700 ranges of the whole resource, in a head of about 8 KB.
    std::string ranges = "bytes=0-";
    // Eight bytes to start with and 2,699 times three more make 8,105. Were each range answered,
    // the body would hold the resource 2,700 times over.
    for (int i = 1; i < 2700; ++i) ranges += ",0-";
    std::vector<std::future<void>> askers;
    for (int i = 0; i < 4; ++i)
        askers.push_back(std::async(std::launch::async, [&, i] {
            // Askers 0 and 2 take the script, 1 and 3 the picture, so each resource is asked for
            // twice at the same time.
            const std::string& path = paths[static_cast<std::size_t>(i) % paths.size()];
            const auto answer = client()->get(path, {{"Range", ranges}});
            // Inside the lambda a failed ASSERT ends this asker alone; the failure still counts
            // for the test.
            ASSERT_TRUE(answer) << path;
            // 200 rather than 206, with the size of the plain answer: the list of ranges is passed
            // over and the resource sent once.
            EXPECT_EQ(answer->status, 200) << path;
            EXPECT_EQ(answer->body.size(), sizes[static_cast<std::size_t>(i) % paths.size()]) << path;
        }));
    // get() waits for the asker and rethrows an exception from its thread, which would otherwise
    // go unseen.
    for (auto& asker : askers) asker.get();

    // One range is still answered as one; none is larger than the resource.
    const struct {
        const char* range;
        int status;
        std::size_t size;  // 0: the resource's size
    } cases[] = {
        {"bytes=0-9", 206, 10},
        {"bytes=-5", 206, 5},
        {"bytes=0-", 206, 0},
        {"bytes=0-0,5-9", 200, 0},
        {"bytes=0-99999999999", 206, 0},
    };
    for (const auto& c : cases) {
        const auto answer = client()->get("/bench.js", {{"Range", c.range}});
        ASSERT_TRUE(answer) << c.range;
        EXPECT_EQ(answer->status, c.status) << c.range;
        // A size of 0 stands for the whole script. An end far past the resource is cut to its last
        // byte, so "bytes=0-99999999999" gives exactly that size, while "bytes=0-9" gives 10
        // bytes.
        EXPECT_EQ(answer->body.size(), c.size != 0 ? c.size : sizes[0]) << c.range;
    }
    const auto state = client()->get("/api/state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status, 200);
}

TEST_F(BenchHostileClients, SlowClientsDoNotHoldUpAnother) {
    // Half send a head slowly, half a whole head and then a body slowly: of a
    // length given, chunked, or behind Expect: 100-continue (the bench asks
    // for it, the client sends it slowly all the same).
    const std::string post =
        "POST /api/view HTTP/1.1\r\nHost: " + host() + "\r\nContent-Type: application/json\r\n";
    // The length given is 17, that of {"outside":false}, but at most the brace and two blanks are
    // ever sent, so no body is complete. The chunked kind wraps each byte in a chunk of its own
    // and never sends the closing chunk of size 0.
    const struct {
        std::string start;
        std::string trickle;  // every 3 s
    } slowBodyKinds[] = {
        {post + "Content-Length: 17\r\n\r\n{", " "},
        {post + "Transfer-Encoding: chunked\r\n\r\n1\r\n{\r\n", "1\r\n \r\n"},
        {post + "Content-Length: 17\r\nExpect: 100-continue\r\n\r\n", " "},
    };
    // Sixty slow heads and sixty slow bodies, twenty of each body kind.
    constexpr int slowClients = 120;
    std::vector<int> slowHeads;
    std::vector<std::pair<int, std::string>> slowBodies;
    for (int i = 0; i < slowClients; ++i) {
        const int socket = connectTo(server.port());
        ASSERT_GE(socket, 0);
        if (i % 2 == 0) {
            slowHeads.push_back(socket);
            // The empty line that would end the head is left out, so the server cannot yet take
            // this as a request.
            sendAll(socket, "GET /api/state HTTP/1.1\r\nHost: " + host() + "\r\n");
        } else {
            // Only odd i come here, so i / 2 counts 0, 1, 2 and on: i = 1, 3, 5 take kinds 0, 1,
            // 2, and i = 7 starts again at 0.
            const auto& kind = slowBodyKinds[static_cast<std::size_t>(i / 2) % std::size(slowBodyKinds)];
            slowBodies.emplace_back(socket, kind.trickle);
            sendAll(socket, kind.start);
        }
    }
    // Each sends another header line, or a piece of its body, every 3 s,
    // twice, and never ends.
    std::atomic<bool> done{false};
    // The thread reads both socket lists by reference. They must not change, nor their sockets be
    // closed, until it is joined.
    std::thread trickle([&] {
        for (int round = 0; round < 2 && !done; ++round) {
            // Three seconds in steps of 100 ms, so that setting done is noticed soon and the join
            // does not wait out a full round.
            for (int waited = 0; waited < 30 && !done; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Results are ignored on purpose, as the server may already have closed some of these
            // connections. The line is 11 bytes with its line end.
            for (const int socket : slowHeads) send(socket, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
            for (const auto& [socket, piece] : slowBodies)
                send(socket, piece.data(), piece.size(), MSG_NOSIGNAL);
        }
    });
    // A normal request, at the start and after a line of every slow client.
    for (const int after : {200, 3300}) {
        // The sleeps add up: the second request starts at least 3,300 ms after the loop began,
        // shortly after the trickle thread's first round at about 3 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(after == 200 ? 200 : 3100));
        const auto start = Clock::now();
        const auto answer = client(2)->get("/api/state");
        const auto took = Clock::now() - start;
        if (!answer) {  // no ASSERT: the trickle thread is still to be joined
            ADD_FAILURE() << "at " << after << " ms: "
                          << "no answer";
            // Leaving the test here would destroy a thread that is still joinable, which calls
            // std::terminate.
            continue;
        }
        EXPECT_EQ(answer->status, 200);
        EXPECT_LT(took, std::chrono::seconds(2)) << "at " << after << " ms";
    }
    // Cuts the current wait short. The thread still sends the pieces of that round before it ends,
    // since done is not tested between the wait and the sends.
    done = true;
    trickle.join();
    // A head that does not end in time gets 408 and the connection closes.
    int timedOut = 0;
    for (const int socket : slowHeads) {
        const std::string answer = readUntilClosed(socket, std::chrono::seconds(10));
        // A connection closed without an answer has status 0 and is not counted, so the total
        // below also shows that each slow head was told why.
        timedOut += statusOf(answer) == 408 ? 1 : 0;
        close(socket);
    }
    EXPECT_EQ(timedOut, static_cast<int>(slowHeads.size()));
    for (const auto& body : slowBodies) close(body.first);
}

TEST_F(BenchHostileClients, RequestsForOtherSitesAreRefusedOnEveryRoute) {
    const std::vector<std::pair<std::string, std::string>> routes = {
        {"GET", "/"},          {"GET", "/bench.js"},
        {"GET", "/api/state"}, {"GET", "/api/picture?module=0&scale=16"},
        {"POST", "/api/view"},
    };
    // Every sender is tried on every route, and once more at the live socket. A matching Origin
    // does not outweigh a cross-site Sec-Fetch-Site.
    const struct {
        bench_client::Headers headers;
        bool refused;
    } senders[] = {
        {{{"Sec-Fetch-Site", "cross-site"}}, true},
        {{{"Sec-Fetch-Site", "same-site"}}, true},
        {{{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Dest", "image"}}, true},
        {{{"Origin", "http://evil.example"}}, true},
        {{{"Origin", "null"}}, true},
        {{{"Origin", "http://" + host()}, {"Sec-Fetch-Site", "cross-site"}}, true},
        {{{"Sec-Fetch-Site", "same-origin"}}, false},  // the page's own fetches
        {{{"Sec-Fetch-Site", "none"}}, false},         // an address typed in
        {{{"Origin", "http://" + host()}, {"Sec-Fetch-Site", "same-origin"}}, false},
        {{}, false},  // curl: neither header
    };
    for (const auto& [method, path] : routes) {
        for (const auto& sender : senders) {
            // The posted view is the same each time, so the order of the senders does not matter.
            const auto answer = method == "GET" ? client()->get(path, sender.headers)
                                                : client()->post(path, R"({"outside":false})",
                                                                 "application/json", sender.headers);
            const std::string said = method + " " + path + " from " +
                                     (sender.headers.empty() ? std::string("curl")
                                                             : sender.headers.begin()->first + ": " +
                                                                   sender.headers.begin()->second);
            ASSERT_TRUE(answer) << said;
            if (sender.refused) {
                EXPECT_EQ(answer->status, 403) << said;
                // With exceptions off, a body that is no JSON becomes a discarded value and fails
                // the check below with its text, instead of throwing out of the test.
                const json body = json::parse(answer->body, nullptr, false);
                EXPECT_TRUE(body.is_object() && body.contains("error")) << said << ": " << answer->body;
            } else {
                EXPECT_EQ(answer->status, 200) << said << ": " << answer->body.substr(0, 200);
            }
        }
    }
    // The same rules at the live socket's upgrade.
    for (const auto& sender : senders) {
        const bench_client::LivePage page(server.port(), sender.headers);
        const std::string said = sender.headers.empty()
                                     ? std::string("curl")
                                     : sender.headers.begin()->first + ": " + sender.headers.begin()->second;
        // Opening and refusal must be exact opposites; a refused upgrade must also carry the
        // status 403, not just fail to connect.
        EXPECT_EQ(page.open(), !sender.refused) << said << ": " << page.error();
        if (sender.refused) {
            EXPECT_EQ(page.refusedWith(), 403) << said;
        }
    }
}

TEST_F(BenchHostileClients, AHeadThatReadsTwoWaysIsRefused) {
    const std::string hostLine = "Host: " + host() + "\r\n";
    // A GET whose head, its empty line included, is that many bytes.
    const auto headOfSize = [&](std::size_t size) {
        // The padding fills what the start and the four closing bytes leave. With a five-digit
        // port the start is 56 bytes, so a head of 65,536 gets 65,476 letters. A size below the
        // start plus four would wrap around, as the subtraction is unsigned.
        const std::string start = "GET /api/state HTTP/1.1\r\n" + hostLine + "X-Long: ";
        return start + std::string(size - start.size() - 4, 'a') + "\r\n\r\n";
    };
    const std::string jsonType = "Content-Type: application/json\r\n";
    // A null says marks a request that must be taken; otherwise it is a part of the error text
    // expected. In the chunked bodies 11 is hexadecimal, the 17 bytes of the JSON.
    const struct {
        std::string request;
        int status;
        const char* says;
    } cases[] = {
        {"GET /api/state HTTP/1.1\r\n" + hostLine + hostLine + "\r\n", 400, "Host headers"},
        {"GET /api/state HTTP/1.1\r\n" + hostLine + "Host: evil.example\r\n\r\n", 400, "Host headers"},
        {"POST /api/view HTTP/1.1\r\n" + hostLine + jsonType +
             "Content-Length: 17\r\nTransfer-Encoding: chunked\r\n\r\n11\r\n{\"outside\":false}\r\n0\r\n\r\n",
         400, "both a Content-Length and a Transfer-Encoding"},
        {"POST /api/view HTTP/1.1\r\n" + hostLine + jsonType +
             "Transfer-Encoding: chunked\r\nContent-Length: 17\r\n\r\n{\"outside\":false}",
         400, "both a Content-Length and a Transfer-Encoding"},
        {"POST /api/view HTTP/1.1\r\n" + hostLine + jsonType +
             "Content-Length: 17\r\nContent-Length: 5\r\n\r\n{\"outside\":false}",
         400, "Content-Length headers"},
        {"GET /api/state HTTP/1.1\r\n" + hostLine + "X-Long: " + std::string(70 << 10, 'a'), 431,
         "head is longer"},
        {headOfSize(gaugeview::longestHead + 1), 431, "head is longer than the bench takes (65536 bytes)"},
        {"POST /api/view HTTP/1.1\r\n" + hostLine + jsonType + "Transfer-Encoding: gzip\r\n\r\n{}", 400,
         "only as chunked"},
        {"GET http://evil.example/api/state HTTP/1.1\r\n" + hostLine + "\r\n", 403, "not for the host"},
        // A client that would send its body once asked, from another page.
        {"POST /api/view HTTP/1.1\r\n" + hostLine + jsonType +
             "Origin: http://evil.example\r\nContent-Length: 17\r\nExpect: 100-continue\r\n\r\n",
         403, "from other pages"},
        // The same requests, framed one way, are taken.
        {"POST /api/view HTTP/1.1\r\n" + hostLine + jsonType +
             "Transfer-Encoding: chunked\r\n\r\n11\r\n{\"outside\":false}\r\n0\r\n\r\n",
         200, nullptr},
        {"POST /api/view HTTP/1.1\r\n" + hostLine + jsonType +
             "Content-Length: 17\r\n\r\n{\"outside\":false}",
         200, nullptr},
        {headOfSize(gaugeview::longestHead), 200, nullptr},
        {"GET http://" + host() + "/api/state HTTP/1.1\r\n" + hostLine + "\r\n", 200, nullptr},
    };
    for (const auto& c : cases) {
        // The label is the head alone, cut to 300 characters, so the oversized heads do not flood
        // the output.
        const std::string said = c.request.substr(0, c.request.find("\r\n\r\n")).substr(0, 300);
        const int socket = connectTo(server.port());
        ASSERT_GE(socket, 0);
        sendAll(socket, c.request);
        // Ends the sending half alone, so the answer can still be read.
        if (c.says == nullptr) shutdown(socket, SHUT_WR);  // no more requests: the server closes
        const std::string answer = readUntilClosed(socket, std::chrono::seconds(5));
        close(socket);
        EXPECT_EQ(statusOf(answer), c.status) << said << "\n" << answer.substr(0, 300);
        if (c.says != nullptr) {
            const json body = json::parse(bodyOf(answer), nullptr, false);
            // ASSERT, because value() on the next line throws for JSON that is not an object.
            ASSERT_TRUE(body.is_object()) << said << "\n" << answer;
            EXPECT_NE(body.value("error", "").find(c.says), std::string::npos) << said << "\n" << answer;
        }
    }
}

TEST_F(BenchHostileClients, ABodyBehindExpectIsAskedFor) {
    const int socket = connectTo(server.port());
    ASSERT_GE(socket, 0);
    sendAll(socket,
            "POST /api/view HTTP/1.1\r\nHost: " + host() +
                "\r\nContent-Type: application/json\r\nContent-Length: 17\r\nExpect: 100-continue\r\n\r\n");
    std::string asked;
    char bytes[256];
    // The interim answer may arrive in several pieces, so they are gathered until the empty line.
    // Each piece has two seconds to come.
    while (asked.find("\r\n\r\n") == std::string::npos) {
        pollfd one{socket, POLLIN, 0};
        ASSERT_GT(poll(&one, 1, 2000), 0) << "the bench did not ask for the body";
        const ssize_t got = recv(socket, bytes, sizeof bytes, 0);
        ASSERT_GT(got, 0);
        asked.append(bytes, static_cast<std::size_t>(got));
    }
    // An exact match: a final answer sent along before the body had arrived would show up here.
    EXPECT_EQ(asked, "HTTP/1.1 100 Continue\r\n\r\n");
    sendAll(socket, R"({"outside":false})");
    shutdown(socket, SHUT_WR);
    // The interim answer has been read already, so this text starts with the final status line, as
    // statusOf needs.
    const std::string answer = readUntilClosed(socket, std::chrono::seconds(5));
    close(socket);
    EXPECT_EQ(statusOf(answer), 200) << answer.substr(0, 300);
}

// Pages that read nothing beside a state of 8.4 MB (32 kept lines of 23,000
// clicks each), each opened on a state of its own so that none shares the
// whole state it is stuck in with another: the bench keeps answering a
// page that reads, what it holds stays within its bound on what pages hold
// and its own few copies of the state, the pages stuck longest are closed
// first, and one that reads at last gets the newest picture and state.
TEST(BenchHostilePages, SilentPagesBesideKeptStatesHoldTheBenchWithinItsBound) {
#ifdef GAUGE_COVERAGE
    // Counted and unoptimised, the bench makes the states too slowly for
    // the pages to pile up past the bound; the native and sanitizer trees
    // hold it there.
    GTEST_SKIP() << "the pages do not pass the bound in a coverage build";
#endif
    gaugeview::Bench bench{gaugeview::BenchSetup{.modules = {MODULE_FIXTURE}, .process = {GAUGEVIEW}}};
    bench_serving::ServerThread server{bench};
    bench_client::Client client(server.port(), std::chrono::seconds(60));
    const auto post = [&](const std::string& path, const json& body) {
        const auto answer = client.post(path, body.dump());
        return answer ? answer->status : 0;
    };
    // The fixture's button takes clicks at 35,5: one line of them, played
    // by the module at once, then kept 32 times.
    ASSERT_EQ(post("/api/click", {{"module", 0}, {"x", 35}, {"y", 5}}), 200);
    const std::string line = json::parse(client.get("/api/state")->body).at("line");
    const auto clicks = line.find(" click=35,5");
    ASSERT_NE(clicks, std::string::npos) << line;
    std::string longLine = line.substr(0, clicks);
    for (int i = 0; i < 23000; ++i) longLine += " click=35,5";
    longLine += line.substr(clicks + 11);
    ASSERT_EQ(post("/api/line", {{"text", longLine}}), 200);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(post("/api/keep", {{"name", "state " + std::to_string(i)}}), 200);
    const std::size_t stateSize = client.get("/api/state")->body.size();
    ASSERT_GT(stateSize, 8000000u);

    bench_client::LivePage reading(server.port());
    ASSERT_TRUE(reading.open()) << reading.error();
    int acted = 0;
    const auto act = [&] {  // a change of state, answered
        const int id = ++acted;
        reading.send(R"({"id":)" + std::to_string(id) + R"(,"post":"/api/value","token":65,"value":")" +
                     std::to_string(id % 50) + "\"}");
        return reading
            .nextWhere(
                [&](const bench_client::LiveMessage& m) {
                    return !m.binary && m.json().value("reply", json()) == id;
                },
                std::chrono::seconds(20))
            .has_value();
    };
    ASSERT_TRUE(act()) << reading.error();

    constexpr int pages = 300;
    const long long before = support::memoryInUse();
    support::resetPeakMemory();
    std::vector<std::unique_ptr<bench_client::LivePage>> silent;
    for (int i = 0; i < pages; ++i) {
        // A state of its own for every tenth, enough to pass the bound many times over.
        if (i % 10 == 0) {
            ASSERT_TRUE(act()) << "the bench stopped answering at page " << i;
        }
        silent.push_back(
            std::make_unique<bench_client::LivePage>(server.port(), bench_client::Headers{}, 4096));
        ASSERT_TRUE(silent.back()->open()) << i << ": " << silent.back()->error();
    }
    ASSERT_TRUE(act()) << reading.error();
    const long long grew = support::peakMemoryInUse() - before;
    std::printf(
        "%d pages that read nothing beside a state of %zu bytes: the bench grew by %lld MB, %zu closed\n",
        pages, stateSize, grew >> 20, server.pagesClosedForMemory());
    // The bound, and the bench's own: the state as published, the one made
    // beside it, the whole state's text as it is made and as kept, and the
    // changes kept (each at most a whole state).
    EXPECT_LT(grew, static_cast<long long>(gaugeview::mostHeldForPages + 6 * stateSize + (32 << 20)));
    EXPECT_GT(server.pagesClosedForMemory(), 0u);

    // The first page, stuck longest, was closed; the last one, which holds
    // only what the bench keeps for every page, reads at last the newest.
    const auto wholeState = [](const bench_client::LiveMessage& m) {
        return !m.binary && m.bytes.find("\"changes\":[{\"at\":[]") != std::string::npos;
    };
    EXPECT_FALSE(silent.front()->nextWhere(wholeState, std::chrono::seconds(20)))
        << "the page stuck longest was not closed";
    bench_client::LivePage& last = *silent.back();
    json state;
    std::optional<bench_client::LiveMessage> picture;
    const json now = json::parse(client.get("/api/state")->body);
    while (state != now) {
        const auto message = last.next(std::chrono::seconds(20));
        ASSERT_TRUE(message) << last.error();
        if (message->binary)
            picture = message;
        else
            bench_client::applyChanges(state, message->json().at("changes"));
    }
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->serial(), now.at("modules").at(0).at("serial").get<int>());
    EXPECT_EQ(picture->png(), client.get("/api/picture?module=0")->body);
}

// A page's socket that reads nothing while another page changes values: the
// other page's pictures come as fast as ever, and the one that reads
// nothing is closed once it has taken nothing for a while.
TEST(BenchHostilePages, APageThatReadsNothingHoldsUpNoOtherAndIsClosed) {
    gaugeview::Bench bench{gaugeview::BenchSetup{
        .modules = {MODULE_NAVIGATION_DISPLAY}, .outside = true, .process = {GAUGEVIEW}}};
    bench_serving::ServerThread server{bench};

    const int stuck = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    setsockopt(stuck, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(stuck, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    sendAll(stuck, "GET /api/live HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                       "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");

    bench_client::LivePage page(server.port());
    ASSERT_TRUE(page.open()) << page.error();
    ASSERT_TRUE(page.nextWhere([](const bench_client::LiveMessage& m) { return !m.binary; }));
    std::vector<double> spans;
    for (int i = 0; i < 100; ++i) {
        const auto sent = Clock::now();
        page.send(R"({"id":)" + std::to_string(i) + R"(,"post":"/api/value","token":"heading","value":")" +
                  std::to_string(i * 7 % 360) + "\"}");
        const auto picture = page.nextWhere([](const bench_client::LiveMessage& m) { return m.binary; },
                                            std::chrono::seconds(2));
        ASSERT_TRUE(picture) << "change " << i << ": " << page.error();
        spans.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        ASSERT_TRUE(page.nextWhere([&](const bench_client::LiveMessage& m) {
            return !m.binary && m.json().value("reply", json()) == i;
        }));
    }
    std::sort(spans.begin(), spans.end());
    std::printf(
        "beside a page that reads nothing, a change's picture came in %.1f ms (median), %.1f ms at most\n",
        spans[50], spans.back());
    EXPECT_LT(spans.back(), 1000.0);

    // Nothing taken for longer than the bench waits: closed. What it was
    // sent before is still there to read, then the end.
    std::this_thread::sleep_for(gaugeview::stallTime + std::chrono::seconds(1));
    const auto start = Clock::now();
    const std::string received = readUntilClosed(stuck, std::chrono::seconds(5));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "the page that reads nothing is still served";
    EXPECT_EQ(received.rfind("HTTP/1.1 101 ", 0), 0u) << received.substr(0, 100);
    close(stuck);
}

}  // namespace
