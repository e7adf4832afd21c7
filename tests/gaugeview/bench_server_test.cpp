// The bench's HTTP server on a free port of this machine: who it answers,
// what it refuses and with which status, and that its picture is the
// host's.
#include "bench_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "bench_client.h"
#include "bench_serving.h"
#include "fixture.h"
#include "png_file.h"

namespace {

using nlohmann::json;

// Runs real HTTP requests against a bench served from a thread of the same process, and checks
// status, headers and body of what comes back. Each TEST_F gets a fresh bench, server and client;
// requests go out through get() and post(), and some tests also read the bench directly to compare
// it with the answer. The server is built on the bench and the client needs the server's port, so
// the members are declared in that order and destroyed in the reverse one. The two plain TESTs
// need no running server: they check the host name rules and the addresses bind() refuses.
class BenchServerTest : public testing::Test {
protected:
    void SetUp() override { client = std::make_unique<bench_client::Client>(server.port()); }
    // The port is part of the name because it differs from run to run, and a Host without it
    // counts only when the port is 80.
    std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }
    std::optional<bench_client::Reply> get(const std::string& path,
                                           const bench_client::Headers& headers = {}) {
        return client->get(path, headers);
    }
    std::optional<bench_client::Reply> post(const std::string& path, const std::string& body,
                                            const std::string& type = "application/json") {
        return client->post(path, body, type);
    }

    // The order matters, as requests name modules by index: 0 is the fixture that runs, 1 is a
    // path with no file behind it, which gives the cases for a stopped module that never drew.
    gaugeview::Bench bench{
        gaugeview::BenchSetup{.modules = {MODULE_FIXTURE, "/no/such/Module.so"}, .process = {GAUGEVIEW}}};
    bench_serving::ServerThread server{bench};
    std::unique_ptr<bench_client::Client> client;
};

TEST(BenchHosts, AnswerOnlyForTheAddressListenedOn) {
    const auto loopback = gaugeview::hostNamesFor("127.0.0.1", 8300);
    EXPECT_TRUE(gaugeview::hostAllowed("127.0.0.1:8300", loopback));
    EXPECT_TRUE(gaugeview::hostAllowed("LOCALHOST:8300", loopback));
    // Without a port a Host means port 80, so the right address alone does not match a bench on
    // 8300.
    EXPECT_FALSE(gaugeview::hostAllowed("127.0.0.1", loopback));
    EXPECT_FALSE(gaugeview::hostAllowed("127.0.0.1:8301", loopback));
    EXPECT_FALSE(gaugeview::hostAllowed("evil.example:8300", loopback));
    EXPECT_FALSE(gaugeview::hostAllowed("", loopback));
    // The name has to match as a whole; a comparison of the beginning alone would accept this one.
    EXPECT_FALSE(gaugeview::hostAllowed("127.0.0.1:8300.evil.example", loopback));
    const auto v6 = gaugeview::hostNamesFor("::1", 80);
    // An IPv6 address stands in brackets in a Host header, which keeps its colons apart from the
    // port's, though hostNamesFor takes it without them.
    EXPECT_TRUE(gaugeview::hostAllowed("[::1]:80", v6));
    EXPECT_TRUE(gaugeview::hostAllowed("[::1]", v6));  // a browser leaves out port 80
    const auto lan = gaugeview::hostNamesFor("192.0.2.7", 8300);
    // localhost is a name for the loopback address only, so a bench listening on another address
    // does not answer to it.
    EXPECT_FALSE(gaugeview::hostAllowed("localhost:8300", lan));
}

TEST(BenchListen, TakesOneAddressOfThisMachine) {
    gaugeview::Bench bench(gaugeview::BenchSetup{.modules = {}, .process = {GAUGEVIEW}});
    // Two wildcard addresses that would listen on every interface, a name instead of a numeric
    // address, an address with text after it, and nothing at all. Each gets a server of its own,
    // so one refused bind cannot affect the next.
    for (const char* address : {"0.0.0.0", "::", "localhost", "127.0.0.1; rm", ""}) {
        gaugeview::BenchServer server(bench, 3);
        EXPECT_THROW(server.bind(address, 0), gaugeview::ListenError) << address;
    }
}

TEST_F(BenchServerTest, RefusesForeignHostsAndOtherPages) {
    struct Case {
        bench_client::Headers headers;
        int status;
        const char* says;
    };
    // Host and Origin are judged separately. The third row has the right Host, so its 403 can only
    // come from the Origin; the fourth shows that the page's own Origin passes. The second has the
    // right address with a wrong port.
    const Case cases[] = {
        {{{"Host", "evil.example"}}, 403, "answers only at http://127.0.0.1:"},
        {{{"Host", "127.0.0.1:1"}}, 403, "answers only at"},
        {{{"Host", host()}, {"Origin", "http://evil.example"}}, 403, "no requests from other pages"},
        {{{"Host", host()}, {"Origin", "http://" + host()}}, 200, nullptr},
        {{{"Host", "localhost:" + std::to_string(server.port())}}, 200, nullptr},
    };
    for (const Case& c : cases) {
        const auto result = get("/api/state", c.headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << result->body;
        // Accepted requests have no message to look for, and searching for a null pointer would be
        // undefined.
        if (c.says) {
            EXPECT_NE(result->body.find(c.says), std::string::npos) << result->body;
        }
    }
}

TEST_F(BenchServerTest, AnswersEveryBadRequestWithAStatusAndAMessage) {
    struct Case {
        const char* method;
        const char* path;
        std::string body;
        std::string type;
        int status;
        const char* says;
    };
    // One character beyond the limit by itself, so the JSON wrapped around it is over the limit
    // too.
    const std::string big(gaugeview::longestRequest + 1, ' ');
    // The status tells what kind of mistake it was: 415 for the content type, 400 for a body or
    // query of the wrong form, 422 for a well-formed request whose content the bench cannot take,
    // 413 for size, 404 for something that is not there, 409 for a state that does not allow it,
    // 405 for the method. The scenario of 40 minutes at 50 frames a second comes to 2400 * 50 =
    // 120,000 steps, over what the bench plays. A scenario's source is cut to its file name in the
    // message.
    const Case cases[] = {
        {"POST", "/api/value", R"({"token":"heading","value":"1"})", "text/plain", 415, "as JSON"},
        {"POST", "/api/value", "{\"token\":", "application/json", 400, "no JSON"},
        {"POST", "/api/value", "[1]", "application/json", 400, "a JSON object"},
        {"POST", "/api/value", R"({"value":"1"})", "application/json", 400, "lacks \"token\""},
        {"POST", "/api/value", R"({"token":"headng","value":"1"})", "application/json", 422,
         "unknown token name"},
        {"POST", "/api/value", R"({"token":73,"value":"1"})", "application/json", 422,
         "no module on the bench reads"},
        {"POST", "/api/value", R"({"token":65,"value":"fast"})", "application/json", 422, "is not a number"},
        {"POST", "/api/value", R"({"token":65,"value":1e999})", "application/json", 400,
         "\"value\" is a number beyond the range of a double"},
        {"POST", "/api/click", R"({"module":0,"x":1,"y":-1e400})", "application/json", 400,
         "\"y\" is a number beyond"},
        {"POST", "/api/value", R"({"token":65,"value":[1]})", "application/json", 400, "must be a text"},
        {"POST", "/api/value", R"({"token":47,"value":"ABCDEFGHIJKLMNOPQ"})", "application/json", 422,
         "at most 16"},
        {"POST", "/api/value", R"({"token":65,"noText":true})", "application/json", 422, "carries no text"},
        {"POST", "/api/value", "{\"token\":65,\"value\":\"1\",\"x\":\"" + big + "\"}", "application/json",
         413, "at most"},
        {"POST", "/api/click", R"({"module":2,"x":1,"y":1})", "application/json", 404, "no module 2"},
        {"POST", "/api/click", R"({"module":1,"x":1,"y":1})", "application/json", 409, "stopped"},
        {"POST", "/api/click", R"({"module":0,"x":1.5,"y":1})", "application/json", 400, "whole number"},
        {"POST", "/api/click", R"({"module":0,"x":99999999999,"y":1})", "application/json", 400,
         "whole number"},
        {"POST", "/api/click", R"({"module":-1,"x":1,"y":1})", "application/json", 400, "whole number"},
        {"POST", "/api/scenario/seek", R"({"frame":3})", "application/json", 409, "no scenario"},
        {"POST", "/api/scenario", R"({"source":"../../etc/my.scenario","text":"0 65=1\n2 65=up\n"})",
         "application/json", 422, "my.scenario:2: vertical_speed (token 65): \"up\" is not a number"},
        {"POST", "/api/scenario", R"({"text":"fps 50\nend 0:40:00\n"})", "application/json", 422,
         "plays at most"},
        {"POST", "/api/view", R"({"outside":"yes"})", "application/json", 400, "true or false"},
        {"GET", "/api/picture?module=1", "", "", 404, "has drawn nothing"},
        {"GET", "/api/picture?module=0&scale=17", "", "", 400, "from 1 to 16"},
        {"GET", "/api/picture?module=0x1", "", "", 400, "whole number"},
        {"GET", "/api/picture", "", "", 400, "lacks module="},
        {"GET", "/api/value", "", "", 405, "takes POST"},
        {"POST", "/api/state", "{}", "application/json", 405, "takes GET"},
        {"GET", "/etc/passwd", "", "", 404, "no such page"},
        {"GET", "/../../etc/passwd", "", "", 404, "no such page"},
    };
    for (const Case& c : cases) {
        // A GET sends only its path, so the empty body and type in those rows are not used.
        const std::optional<bench_client::Reply> result =
            std::string(c.method) == "GET" ? get(c.path) : post(c.path, c.body, c.type);
        ASSERT_TRUE(result) << c.path;
        // The body is cut to 80 characters to keep the oversized one out of a failure's output.
        EXPECT_EQ(result->status, c.status) << c.path << " " << c.body.substr(0, 80) << "\n" << result->body;
        // With exceptions off, a body that is no JSON gives a discarded value, which the next
        // check reports along with the body instead of ending the test with a throw.
        const json answer = json::parse(result->body, nullptr, false);
        ASSERT_TRUE(answer.is_object()) << result->body;
        EXPECT_NE(answer.value("error", "").find(c.says), std::string::npos) << result->body;
    }
    // A scenario error names its line for the page.
    const auto scenario = post("/api/scenario", R"({"text":"0 65=1\n\n3 65=up\n"})");
    ASSERT_TRUE(scenario);
    EXPECT_EQ(json::parse(scenario->body).value("line", 0), 3) << scenario->body;
    // The server goes on serving after all of that.
    const auto state = get("/api/state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status, 200);
}

TEST_F(BenchServerTest, ABodyBeyondTheLimitIsRefusedBeforeItIsRead) {
    const auto result = post("/api/scenario", std::string(gaugeview::longestBody + 10, ' '));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
    // The wording tells this limit from the one on a single request's length, whose message says
    // "at most".
    EXPECT_NE(result->body.find("larger than"), std::string::npos) << result->body;
}

TEST_F(BenchServerTest, AChangeAnswersWithTheStateAndThePictureIsTheHosts) {
    const auto answer = post("/api/value", R"({"token":"vertical_speed","value":"90"})");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    const json state = json::parse(answer->body);
    const auto& controls = state.at("controls");
    const auto vertical =
        std::find_if(controls.begin(), controls.end(), [](const json& c) { return c.at("token") == 65; });
    // Stops here if the control is missing, since the lines below dereference the iterator.
    ASSERT_NE(vertical, controls.end());
    // The value comes back as the text that was posted, not as a JSON number.
    EXPECT_EQ(vertical->at("value"), "90");
    EXPECT_TRUE(vertical->at("given").get<bool>());
    EXPECT_EQ(state.at("scale"), 3);
    const json& fixture = state.at("modules").at(0);
    EXPECT_EQ(fixture.at("elements").at(1).at("results").at(0), "90");
    // The click at 35,5 further down is aimed into this area.
    EXPECT_EQ(fixture.at("mouseAreas").at(0).at("box"), json::array({30, 0, 40, 10}));
    // A module that failed to load keeps its place in the list, so the indexes of the others hold.
    EXPECT_EQ(state.at("modules").at(1).at("running"), false);

    const auto picture = get("/api/picture?module=0&scale=2");
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->status, 200);
    EXPECT_EQ(picture->header("Content-Type"), "image/png");
    // The expected bytes come from the bench's own picture, read after the reply and before the
    // next request. The scale is the 2 asked for in the query, not the state's 3.
    const auto encoded = gaugeview::encodePng(bench.module(0).picture()->scaled(2));
    EXPECT_EQ(picture->body, std::string(encoded.begin(), encoded.end()));

    const auto click = post("/api/click", R"({"module":0,"x":35,"y":5})");
    ASSERT_TRUE(click);
    EXPECT_TRUE(json::parse(click->body).at("hit").get<bool>());

    const auto line = get("/api/scenario-line");
    ASSERT_TRUE(line);
    // The line writes the token by its name, even where a request gave a number.
    EXPECT_NE(line->body.find("vertical_speed=90"), std::string::npos) << line->body;
    EXPECT_NE(line->header("Content-Disposition").find("attachment"), std::string::npos);
}

// A state kept as A, compared with now and brought back; a line's state
// brought back; the flight played by the bench itself, without a request.
TEST_F(BenchServerTest, KeepsComparesAndBringsBackAStateAndPlaysTheFlight) {
    const auto differing = [&](const std::string& name) {
        const auto answer = get("/api/difference?module=0&name=" + name + "&scale=2");
        // An EXPECT, because gtest's ASSERT macros return nothing and cannot stand in a lambda
        // that returns a number.
        EXPECT_TRUE(answer && answer->status == 200 && answer->header("Content-Type") == "image/png");
        // The leading "0" lets an empty header read as 0, where stoll would throw, and leaves a
        // count as it is: "0125" is 125. No reply gives -1, which fails both the checks for 0 and
        // those for more than 0.
        return answer ? std::stoll("0" + answer->header("X-Differing-Pixels")) : -1;
    };
    const auto kept = post("/api/keep", R"({"name":"A"})");
    ASSERT_TRUE(kept && kept->status == 200) << (kept ? kept->body : client->error());
    EXPECT_EQ(json::parse(kept->body).at("kept").at(0).at("name"), "A");
    EXPECT_EQ(differing("A"), 0);
    ASSERT_EQ(post("/api/value", R"({"token":65,"value":"90"})")->status, 200);
    EXPECT_GT(differing("A"), 0);
    const auto picture = get("/api/kept-picture?module=0&name=A");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->header("Content-Type"), "image/png");
    ASSERT_EQ(post("/api/restore", R"({"name":"A"})")->status, 200);
    // No pixel differs again, so the restore undid the 90 set after the state was kept.
    EXPECT_EQ(differing("A"), 0);
    EXPECT_EQ(get("/api/difference?module=0&name=B")->status, 404);
    EXPECT_EQ(get("/api/difference?module=1&name=A")->status, 404);  // it never drew
    EXPECT_EQ(post("/api/keep", R"({"name":""})")->status, 422);

    // A page's line, taken by the bench: its values come back.
    ASSERT_EQ(post("/api/line", json{{"text", "0 65=45\n"}}.dump())->status, 200);
    EXPECT_EQ(bench.module(0).elements().at(fixture::pointer).at("results").at(0), "45");
    EXPECT_EQ(post("/api/line", R"({"text":"0 65=fast\n"})")->status, 422);

    // Ten frames a second up to second 5: the flight lasts long enough to be caught playing and
    // then paused before its end.
    ASSERT_EQ(post("/api/scenario", R"({"text":"fps 10\n0 65=0\n5 65=90\n"})")->status, 200);
    const auto played = post("/api/play", R"({"playing":true})");
    ASSERT_TRUE(played && played->status == 200);
    EXPECT_TRUE(json::parse(played->body).at("scenario").at("playing").get<bool>());
    int frame = 0;
    // Waits until the bench has moved on by itself, for at least 150 * 20 ms = 3 s before giving
    // up. The first new frame is due after 100 ms, so the loop normally ends after a few polls.
    for (int tries = 0; tries < 150 && frame == 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        frame = json::parse(get("/api/state")->body).at("scenario").at("frame").get<int>();
    }
    EXPECT_GT(frame, 0);
    const auto paused = post("/api/play", R"({"playing":false})");
    EXPECT_FALSE(json::parse(paused->body).at("scenario").at("playing").get<bool>());
    // The bench's own scale has a narrower range than a picture request, which takes up to 16.
    EXPECT_EQ(post("/api/scale", R"({"scale":9})")->status, 400);
    EXPECT_EQ(json::parse(post("/api/scale", R"({"scale":5})")->body).at("scale"), 5);
}

TEST_F(BenchServerTest, ServesThePageWithItsScriptAndStyle) {
    for (const char* path : {"/", "/index.html", "/bench.js", "/bench.css", "/api.js", "/cards.js",
                             "/controls.js", "/flight.js", "/inspector.js", "/page-state.js"}) {
        const auto result = get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 200) << path;
        EXPECT_FALSE(result->body.empty()) << path;
        // The policy limits what the browser loads to this server by default, so whatever the page
        // needs has to be among the files served here.
        EXPECT_NE(result->header("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
    }
    EXPECT_EQ(get("/")->header("Content-Type"), "text/html; charset=utf-8");
    // The page's script is ES modules: a browser runs one only with a script's type.
    EXPECT_EQ(get("/api.js")->header("Content-Type"), "text/javascript; charset=utf-8");
}

}  // namespace
