// A change answered in one piece for a page that says which version of the
// state it holds: only what changed since, and the pictures drawn since as
// PNG, the same bytes the picture route gives for the same state.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench_server.h"
#include "change_answer.h"
#include "image_reading.h"

namespace {

using nlohmann::json;

struct ChangeAnswer {
    json head;
    std::vector<std::vector<std::uint8_t>> pictures;
};

// Reads the answer as a page does, part by part; fails the test on bytes
// that do not add up.
ChangeAnswer readAnswer(const std::string& bytes) {
    ChangeAnswer answer;
    std::size_t at = 0;
    while (at < bytes.size()) {
        EXPECT_LE(at + 4, bytes.size());
        if (at + 4 > bytes.size()) return answer;
        std::size_t length = 0;
        for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(bytes[at + i]);
        at += 4;
        EXPECT_LE(at + length, bytes.size());
        if (at + length > bytes.size()) return answer;
        const json head = json::parse(bytes.substr(at, length));
        at += length;
        const auto size = head.at("bytes").get<std::size_t>();
        EXPECT_LE(at + size, bytes.size());
        if (at + size > bytes.size()) return answer;
        if (head.contains("picture")) {
            answer.pictures.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
            at += size;
            continue;
        }
        answer.head = head;
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(at, bytes.size()) << "bytes after the last part";
        // The last part lists the pictures that came before it, in order.
        EXPECT_EQ(head.at("pictures").size(), answer.pictures.size());
        for (std::size_t i = 0; i < answer.pictures.size() && i < head.at("pictures").size(); ++i)
            EXPECT_EQ(head.at("pictures")[i].at("bytes").get<std::size_t>(), answer.pictures[i].size());
        return answer;
    }
    ADD_FAILURE() << "the answer has no last part";
    return answer;
}

// The page's part: each change put in place along its path.
void applyChanges(json& state, const json& changes) {
    for (const json& change : changes) {
        json* place = &state;
        for (const json& step : change.at("at"))
            place =
                step.is_string() ? &place->at(step.get<std::string>()) : &place->at(step.get<std::size_t>());
        *place = change.at("value");
    }
}

class BenchChangeAnswerTest : public testing::Test {
protected:
    void SetUp() override {
        server.bind("127.0.0.1", 0);
        serving = std::thread([this] { server.run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_read_timeout(10);
    }
    void TearDown() override {
        server.stop();
        serving.join();
    }
    json state() { return json::parse(client->Get("/api/state")->body); }
    httplib::Result post(const std::string& path, const std::string& body) {
        return client->Post(path.c_str(), body, "application/json");
    }

    // The fixture and the vertical speed scale both read token 65; only the
    // fixture reads the heading.
    gaugeview::Bench bench{
        gaugeview::BenchSetup{.modules = {MODULE_FIXTURE, MODULE_PELMAR}, .process = {GAUGEVIEW}}};
    gaugeview::BenchServer server{bench, 3};
    std::thread serving;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(BenchChangeAnswerTest, AChangeSinceTheVersionHeldComesAsWhatChangedAndTheNewPicture) {
    json held = state();
    const auto version = held.at("version").get<std::uint64_t>();
    const auto result = post("/api/value", R"({"token":"heading","value":"45","scale":2,"since":)" +
                                               std::to_string(version) + "}");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body;
    EXPECT_EQ(result->get_header_value("Content-Type"), gaugeview::changeAnswerType);
    const ChangeAnswer answer = readAnswer(result->body);
    EXPECT_EQ(answer.head.at("since"), version);
    EXPECT_EQ(answer.head.at("version"), version + 1);

    // Only what changed: the heading's row, the fixture's rows and picture
    // fields; nothing of the module that does not read the heading.
    std::vector<std::string> paths;
    for (const json& change : answer.head.at("changes")) {
        const json& at = change.at("at");
        ASSERT_FALSE(at.empty()) << "the whole state again";
        paths.push_back(at.dump());
        EXPECT_FALSE(at.size() >= 2 && at[0] == "modules" && at[1] == 1) << at.dump();
        EXPECT_FALSE(at == json::array({"modules", 0, "elements"})) << "every row again";
        EXPECT_FALSE(at == json::array({"controls"})) << "every control again";
    }
    EXPECT_NE(std::find(paths.begin(), paths.end(), R"(["version"])"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), R"(["modules",0,"serial"])"), paths.end());
    const json now = state();
    EXPECT_LT(result->body.size(), now.dump().size() / 2);
    // Put in place, the changes make the state the bench now has.
    applyChanges(held, answer.head.at("changes"));
    EXPECT_EQ(held, now);

    // The new picture, of the fixture alone, is the picture route's at that scale.
    ASSERT_EQ(answer.pictures.size(), 1u);
    const json& listed = answer.head.at("pictures").at(0);
    EXPECT_EQ(listed.at("module"), 0);
    EXPECT_EQ(listed.at("serial"), now.at("modules").at(0).at("serial"));
    EXPECT_EQ(listed.at("scale"), 2);
    const auto png = client->Get("/api/picture?module=0&scale=2");
    ASSERT_TRUE(png);
    EXPECT_EQ(std::string(answer.pictures[0].begin(), answer.pictures[0].end()), png->body);
    const reading::RgbImage decoded = reading::readPng(answer.pictures[0]);
    const host::Canvas& drawn = *bench.module(0).picture();
    ASSERT_EQ(decoded.width, drawn.width() * 2);
    ASSERT_EQ(decoded.height, drawn.height() * 2);
    for (int y = 0; y < decoded.height; ++y)
        for (int x = 0; x < decoded.width; ++x) {
            const host::Colour a = decoded.at(x, y),
                               b = drawn.at(drawn.originX() + x / 2, drawn.originY() + y / 2);
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x << "," << y;
        }
}

TEST_F(BenchChangeAnswerTest, EveryModuleThatDrewSendsItsPictureAndAnOldVersionGetsTheWholeState) {
    const auto version = state().at("version").get<std::uint64_t>();
    const auto both =
        post("/api/value", R"({"token":65,"value":"300","since":)" + std::to_string(version) + "}");
    ASSERT_TRUE(both);
    ASSERT_EQ(both->status, 200) << both->body;
    const ChangeAnswer answer = readAnswer(both->body);
    ASSERT_EQ(answer.pictures.size(), 2u);
    EXPECT_EQ(answer.head.at("pictures").at(0).at("module"), 0);
    EXPECT_EQ(answer.head.at("pictures").at(1).at("module"), 1);
    EXPECT_EQ(answer.head.at("pictures").at(1).at("scale"), 1);
    EXPECT_EQ(std::string(answer.pictures[1].begin(), answer.pictures[1].end()),
              client->Get("/api/picture?module=1")->body);

    // A page that missed a change (another page made it) gets the whole state
    // and every picture.
    const auto late =
        post("/api/value", R"({"token":65,"value":"400","since":)" + std::to_string(version) + "}");
    ASSERT_TRUE(late);
    const ChangeAnswer whole = readAnswer(late->body);
    ASSERT_EQ(whole.head.at("changes").size(), 1u);
    EXPECT_EQ(whole.head.at("changes").at(0).at("at"), json::array());
    EXPECT_EQ(whole.head.at("changes").at(0).at("value"), state());
    EXPECT_EQ(whole.pictures.size(), 2u);

    // A change that draws nothing new sends no picture; a click says whether it hit.
    const auto held = state().at("version").get<std::uint64_t>();
    const auto same = post("/api/view", R"({"outside":false,"since":)" + std::to_string(held) + "}");
    ASSERT_TRUE(same);
    const ChangeAnswer unchanged = readAnswer(same->body);
    EXPECT_TRUE(unchanged.pictures.empty());
    EXPECT_EQ(unchanged.head.at("changes"), json::array({{{"at", {"version"}}, {"value", held + 1}}}));
    const auto click =
        post("/api/click", R"({"module":0,"x":35,"y":5,"since":)" + std::to_string(held + 1) + "}");
    ASSERT_TRUE(click);
    EXPECT_TRUE(readAnswer(click->body).head.at("hit").get<bool>());
}

TEST_F(BenchChangeAnswerTest, AMalformedVersionOrScaleIsRefusedBeforeTheChange) {
    const auto version = state().at("version");
    const char* bodies[] = {
        R"({"token":65,"value":"1","since":-1})",
        R"({"token":65,"value":"1","since":"3"})",
        R"({"token":65,"value":"1","since":1.5})",
        R"({"token":65,"value":"1","since":9007199254740993})",
        R"({"token":65,"value":"1","scale":2})",
        R"({"token":65,"value":"1","since":0,"scale":0})",
        R"({"token":65,"value":"1","since":0,"scale":17})",
        R"({"token":65,"value":"1","since":0,"scale":true})",
    };
    for (const char* body : bodies) {
        const auto result = post("/api/value", body);
        ASSERT_TRUE(result) << body;
        EXPECT_EQ(result->status, 400) << body << "\n" << result->body;
        EXPECT_TRUE(json::parse(result->body).contains("error")) << result->body;
    }
    EXPECT_EQ(state().at("version"), version) << "a refused request changed the bench";
}

}  // namespace
