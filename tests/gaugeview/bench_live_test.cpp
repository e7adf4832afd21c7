// The pages' live sockets: every page gets each change as it happens,
// whoever made it, each new picture as the PNG the picture route gives and
// the state as what changed since the state the page holds; a page's
// actions go over its socket and are answered after the state they made;
// a page that falls behind gets the newest picture and state.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_client.h"
#include "bench_serving.h"
#include "image_reading.h"

namespace {

using bench_client::LiveMessage;
using bench_client::LivePage;
using nlohmann::json;

// What a page holds: the state put together from its socket's messages,
// and the pictures that came, in order.
struct HeldPage {
    explicit HeldPage(int port, int receiveBuffer = 0) : socket(port, {}, receiveBuffer) {}

    // Takes messages until a state message has come; the pictures before it
    // are kept. False when none came in time.
    bool takeState() {
        for (;;) {
            const auto message = socket.next();
            if (!message) return false;
            if (message->binary) {
                pictures.push_back(*message);
                continue;
            }
            const json text = message->json();
            if (text.contains("reply")) {
                replies.push_back(text);
                continue;
            }
            lastChanges = text.at("changes");
            bench_client::applyChanges(state, lastChanges);
            return true;
        }
    }
    // Takes messages until the reply to `id`, which it returns.
    json replyTo(const json& id) {
        for (;;) {
            const auto message = socket.next();
            if (!message) return nullptr;
            if (message->binary) {
                pictures.push_back(*message);
                continue;
            }
            const json text = message->json();
            if (!text.contains("reply")) {
                lastChanges = text.at("changes");
                bench_client::applyChanges(state, lastChanges);
                statesBeforeReply = true;
                continue;
            }
            if (text.at("reply") == id) return text;
        }
    }

    LivePage socket;
    json state;
    json lastChanges;
    std::vector<LiveMessage> pictures;
    std::vector<json> replies;
    bool statesBeforeReply = false;
};

class BenchLiveTest : public testing::Test {
protected:
    json state() { return json::parse(client().get("/api/state")->body); }
    bench_client::Client client() { return bench_client::Client(server.port()); }

    // The fixture and the vertical speed scale both read token 65; only the
    // fixture reads the heading.
    gaugeview::Bench bench{
        gaugeview::BenchSetup{.modules = {MODULE_FIXTURE, MODULE_VERTICAL_SPEED}, .process = {GAUGEVIEW}}};
    bench_serving::ServerThread server{bench};
};

TEST_F(BenchLiveTest, EveryPageGetsAChangeAsItsNewPictureAndWhatChanged) {
    HeldPage one(server.port()), other(server.port());
    for (HeldPage* page : {&one, &other}) {
        ASSERT_TRUE(page->socket.open()) << page->socket.error();
        // A new page: every picture, then the whole state.
        ASSERT_TRUE(page->takeState()) << page->socket.error();
        EXPECT_EQ(page->pictures.size(), 2u);
        EXPECT_EQ(page->lastChanges.at(0).at("at"), json::array());
        EXPECT_EQ(page->state, state());
        page->pictures.clear();
    }

    one.socket.send(R"({"id":7,"post":"/api/value","token":"heading","value":"45"})");
    const json reply = one.replyTo(7);
    ASSERT_TRUE(reply.is_object()) << one.socket.error();
    EXPECT_FALSE(reply.contains("error")) << reply;
    EXPECT_TRUE(one.statesBeforeReply) << "the answer came before the state its change made";
    ASSERT_TRUE(other.takeState()) << other.socket.error();

    const json now = state();
    for (HeldPage* page : {&one, &other}) {
        // Put in place, the changes make the state the bench now has.
        EXPECT_EQ(page->state, now);
        // Only what changed: nothing of the module that does not read the heading.
        for (const json& change : page->lastChanges) {
            const json& at = change.at("at");
            ASSERT_FALSE(at.empty()) << "the whole state again";
            EXPECT_FALSE(at.size() >= 2 && at[0] == "modules" && at[1] == 1) << at.dump();
            EXPECT_FALSE(at == json::array({"modules", 0, "elements"})) << "every row again";
        }
        // The fixture's new picture alone, the picture route's bytes.
        ASSERT_EQ(page->pictures.size(), 1u);
        const LiveMessage& picture = page->pictures.at(0);
        EXPECT_EQ(picture.module(), 0u);
        EXPECT_EQ(picture.serial(), now.at("modules").at(0).at("serial").get<int>());
        EXPECT_EQ(picture.png(), client().get("/api/picture?module=0")->body);
    }
    const std::string png = one.pictures.at(0).png();
    const reading::RgbImage decoded = reading::readPng(std::vector<std::uint8_t>(png.begin(), png.end()));
    const host::Canvas& drawn = *bench.module(0).picture();
    ASSERT_EQ(decoded.width, drawn.width());
    ASSERT_EQ(decoded.height, drawn.height());
    for (int y = 0; y < decoded.height; ++y)
        for (int x = 0; x < decoded.width; ++x) {
            const host::Colour a = decoded.at(x, y), b = drawn.at(drawn.originX() + x, drawn.originY() + y);
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x << "," << y;
        }
}

TEST_F(BenchLiveTest, AChangeMadeElsewhereReachesThePageAndActionsAreAnsweredOrRefused) {
    HeldPage page(server.port());
    ASSERT_TRUE(page.takeState()) << page.socket.error();
    page.pictures.clear();

    // A request that is no page's: both modules read token 65.
    const auto posted = client().post("/api/value", R"({"token":65,"value":"300"})");
    ASSERT_TRUE(posted);
    ASSERT_EQ(posted->status, 200) << posted->body;
    ASSERT_TRUE(page.takeState()) << page.socket.error();
    EXPECT_EQ(page.state, state());
    ASSERT_EQ(page.pictures.size(), 2u);
    EXPECT_EQ(page.pictures.at(1).module(), 1u);
    EXPECT_EQ(page.pictures.at(1).png(), client().get("/api/picture?module=1")->body);

    // A click says whether it hit.
    page.socket.send(R"({"id":1,"post":"/api/click","module":0,"x":35,"y":5})");
    EXPECT_EQ(page.replyTo(1).value("hit", false), true);

    // Refused actions say why, with the status a request would get, and change nothing.
    const json before = state();
    // An action whose text cannot be read is answered with no id, in its turn.
    const struct {
        json id;
        std::string action;
        int status;
        const char* says;
    } refused[] = {
        {nullptr, R"({"id":2,"post":"/api/value","token":65,"value":1e999})", 400,
         "\"value\" is a number beyond"},
        {3, R"({"id":3,"post":"/api/value","token":"headng","value":"1"})", 422, "unknown token name"},
        {4, R"({"id":4,"post":"/api/state"})", 404, "no change \"/api/state\""},
        {5, R"({"id":5,"post":"/api/click","module":9,"x":1,"y":1})", 404, "no module 9"},
        {6, R"({"id":6,"post":"/api/value","token":65,"value":"1","x":")" + std::string(20000, ' ') + "\"}",
         413, "at most"},
    };
    for (const auto& c : refused) {
        page.socket.send(c.action);
        const json reply = page.replyTo(c.id);
        ASSERT_TRUE(reply.is_object()) << c.action.substr(0, 80) << ": " << page.socket.error();
        EXPECT_EQ(reply.value("status", 0), c.status) << reply;
        EXPECT_NE(reply.value("error", "").find(c.says), std::string::npos) << reply;
    }
    page.socket.send("[1]");
    const json notAnAction = page.replyTo(nullptr);
    EXPECT_EQ(notAnAction.value("status", 0), 400) << notAnAction;
    EXPECT_NE(notAnAction.value("error", "").find("a JSON object"), std::string::npos) << notAnAction;
    EXPECT_EQ(state(), before);
}

TEST(BenchLive, APageThatFallsBehindGetsTheNewestPictureAndState) {
    // The navigation display's pictures, too large for the sockets' buffers to hold many.
    gaugeview::Bench bench{gaugeview::BenchSetup{
        .modules = {MODULE_NAVIGATION_DISPLAY}, .outside = true, .process = {GAUGEVIEW}}};
    bench_serving::ServerThread server{bench};
    bench_client::Client client(server.port());
    const auto state = [&] { return json::parse(client.get("/api/state")->body); };

    // A page that takes little at a time, and nothing while the changes come.
    HeldPage slow(server.port(), 4096);
    ASSERT_TRUE(slow.socket.open()) << slow.socket.error();
    constexpr int changes = 100;
    for (int i = 0; i < changes; ++i) {
        const auto posted =
            client.post("/api/value", R"({"token":"heading","value":")" + std::to_string(7 * i) + "\"}");
        ASSERT_TRUE(posted) << "the bench waited on the page that reads nothing";
        ASSERT_EQ(posted->status, 200);
    }
    const json now = state();
    // Now it reads: the states put together make the newest, and the last
    // picture of each module is the newest, with fewer pictures than changes;
    // so far behind, it got the whole state again rather than every change.
    int wholeStates = 0;
    while (slow.state != now) {
        ASSERT_TRUE(slow.takeState()) << slow.socket.error();
        wholeStates += slow.lastChanges.at(0).at("at") == json::array() ? 1 : 0;
    }
    EXPECT_EQ(wholeStates, 2) << "the greeting's whole state and then the newest";
    ASSERT_FALSE(slow.pictures.empty());
    EXPECT_EQ(slow.pictures.back().serial(), now.at("modules").at(0).at("serial").get<int>());
    EXPECT_EQ(slow.pictures.back().png(), client.get("/api/picture?module=0")->body);
    EXPECT_LT(slow.pictures.size(), static_cast<std::size_t>(changes)) << "every picture between came too";
    std::printf("a page that fell behind by %d changes got %zu pictures of %zu bytes\n", changes,
                slow.pictures.size(), slow.pictures.back().bytes.size());
}

}  // namespace
