// A module file the bench serves, rebuilt while it serves it: the bench
// reloads it by itself, with the values set so far, a second at most after
// the last write; a file that fails to load shows its error and is reloaded
// again at its next change.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "bench.h"
#include "bench_client.h"
#include "bench_serving.h"
#include "fixture.h"
#include "module_copies.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Writes the file in place in two steps, as a linker and then a tool that
// adds a section may.
void rebuild(const std::string& path, const module_copies::Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::size_t half = bytes.size() / 2;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(half));
    file.flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    file.write(reinterpret_cast<const char*>(bytes.data() + half),
               static_cast<std::streamsize>(bytes.size() - half));
}

struct ServedCopy {
    ServedCopy()
        : copy(MODULE_FIXTURE, "reloaded", module_copies::readFile(MODULE_FIXTURE)),
          bench(gaugeview::BenchSetup{.modules = {copy.path()}, .process = {GAUGEVIEW}}),
          server(bench) {
        server.watchModules();
        client = std::make_unique<bench_client::Client>(server.port());
    }
    json state() {
        const auto answer = client->get("/api/state");
        return answer && answer->status == 200 ? json::parse(answer->body) : json();
    }
    std::uint64_t version() {
        const json now = state();
        return now.is_null() ? 0 : now.at("version").get<std::uint64_t>();
    }
    // The module's state once the bench has reloaded it `reloads` times, and
    // how long after `changed` that was; null after two seconds.
    json reloaded(int reloads, Clock::time_point changed, double& seconds,
                  std::chrono::seconds within = std::chrono::seconds(2)) {
        const auto until = changed + within;
        while (Clock::now() < until) {
            const json now = state();
            if (!now.is_null() && now.at("modules").at(0).at("reloads") == reloads) {
                seconds = std::chrono::duration<double>(Clock::now() - changed).count();
                return now.at("modules").at(0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return nullptr;
    }

    module_copies::ScratchModule copy;
    gaugeview::Bench bench;
    bench_serving::ServerThread server;
    std::unique_ptr<bench_client::Client> client;
};

// The module as a page's live socket shows it once the bench has reloaded
// it `reloads` times, put together from what the socket sent without being
// asked; `pictures` counts the pictures that came for it.
json pushedModule(bench_client::LivePage& page, json& held, int reloads, int& pictures) {
    while (held.is_null() || held.at("modules").at(0).at("reloads") != reloads) {
        const auto message = page.next(std::chrono::seconds(3));
        if (!message) return nullptr;
        if (message->binary) {
            ++pictures;
            continue;
        }
        bench_client::applyChanges(held, message->json().at("changes"));
    }
    return held.at("modules").at(0);
}

TEST(BenchReload, ARebuiltModuleIsReloadedByItself) {
    ServedCopy served;
    ASSERT_EQ(served.state().at("modules").at(0).at("gauge"), "Fixture");
    const std::uint64_t before = served.version();
    bench_client::LivePage page(served.server.port());
    ASSERT_TRUE(page.open()) << page.error();
    json held;
    int pictures = 0;
    ASSERT_FALSE(pushedModule(page, held, 0, pictures).is_null()) << page.error();
    pictures = 0;

    // Another gauge built into the same file: its picture, without a click.
    rebuild(served.copy.path(), module_copies::readFile(MODULE_VERTICAL_SPEED));
    double seconds = 0;
    json module = served.reloaded(1, Clock::now(), seconds);
    ASSERT_FALSE(module.is_null()) << "no reload within two seconds";
    std::printf("reloaded %.0f ms after the file's last write\n", seconds * 1000);
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(module.at("gauge"), "Lissend");
    EXPECT_TRUE(module.at("running").get<bool>()) << module.at("error");
    EXPECT_EQ(module.at("picture").at("width"), 11);
    EXPECT_GT(served.version(), before);
    // The page was sent the new picture and the state.
    EXPECT_EQ(pushedModule(page, held, 1, pictures), module);
    EXPECT_EQ(pictures, 1);

    // A build that does not load shows its error, and the next one loads again.
    rebuild(served.copy.path(), module_copies::readFile(MODULE_FIXTURE_UPDATE_FAULT));
    module = served.reloaded(2, Clock::now(), seconds);
    ASSERT_FALSE(module.is_null());
    EXPECT_FALSE(module.at("running").get<bool>());
    EXPECT_NE(module.at("error").get<std::string>().find("the module crashed"), std::string::npos);
    EXPECT_EQ(pushedModule(page, held, 2, pictures), module);
    // What happened, for the dock: the module's latest event, replaced by the next.
    const auto latestEvent = [&] {
        const json events = served.state().at("events");
        return events.size() == 1 ? events.at(0) : json(events);
    };
    json event = latestEvent();
    EXPECT_EQ(event.at("kind"), "doesNotLoad") << event;
    EXPECT_TRUE(event.at("failed").get<bool>());
    EXPECT_NE(event.at("text").get<std::string>().find("the module crashed"), std::string::npos) << event;
    rebuild(served.copy.path(), module_copies::readFile(MODULE_FIXTURE));
    module = served.reloaded(3, Clock::now(), seconds);
    ASSERT_FALSE(module.is_null());
    EXPECT_TRUE(module.at("running").get<bool>()) << module.at("error");
    EXPECT_EQ(module.at("gauge"), "Fixture");
    event = latestEvent();
    EXPECT_EQ(event.at("kind"), "reloaded") << event;
    EXPECT_FALSE(event.at("failed").get<bool>());
    EXPECT_EQ(event.at("name"), module.at("name"));
}

// As `rm -rf build; make` does: the module's folder and those above it
// removed, made again and the module written there; twice, the second
// time after the bench has had a moment to see the folders gone.
TEST(BenchReload, AModuleFolderRemovedAndMadeAgainIsFollowed) {
    namespace fs = std::filesystem;
    char name[] = "/tmp/bench_reload_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path top = name;
    const fs::path build = top / "build";
    const fs::path module = build / "native/modules/fixture/Fixture.so";
    fs::create_directories(module.parent_path());
    fs::copy_file(MODULE_FIXTURE, module);
    {
        gaugeview::Bench bench(gaugeview::BenchSetup{.modules = {module.string()}, .process = {GAUGEVIEW}});
        bench_serving::ServerThread server(bench);
        server.watchModules();
        bench_client::Client client(server.port());
        const auto moduleNow = [&] {
            const auto answer = client.get("/api/state");
            return answer && answer->status == 200 ? json::parse(answer->body).at("modules").at(0) : json();
        };
        const char* const builds[] = {MODULE_VERTICAL_SPEED, MODULE_FIXTURE};
        const char* const gauges[] = {"Lissend", "Fixture"};
        for (int round = 1; round <= 2; ++round) {
            fs::remove_all(build);
            if (round == 2) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            fs::create_directories(module.parent_path());
            rebuild(module.string(), module_copies::readFile(builds[round - 1]));
            json now;
            for (const auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
                now = moduleNow();
                if (!now.is_null() && now.at("reloads") == round) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ASSERT_FALSE(now.is_null());
            ASSERT_EQ(now.at("reloads"), round) << "the recreated folder was not followed";
            EXPECT_EQ(now.at("gauge"), gauges[round - 1]);
            EXPECT_TRUE(now.at("running").get<bool>()) << now.at("error");
        }
    }
    fs::remove_all(top);
}

// A line of 20,001 clicks taken by the bench, and the module rebuilt: the
// reload plays them all again while the bench goes on answering, and the
// card counts them.
TEST(BenchReload, AReloadPlaysTwentyThousandClicksAgainWhileTheBenchAnswers) {
    ServedCopy served;
    std::string line = "0";
    for (int i = 0; i < 20001; ++i) line += " click=35,5";
    line += "\n0.3 key=bench\n";
    const auto taken = served.client->post("/api/line", json{{"text", line}}.dump());
    ASSERT_TRUE(taken) << served.client->error();
    ASSERT_EQ(taken->status, 200) << taken->body;
    const json before = served.state().at("modules").at(0).at("elements");

    rebuild(served.copy.path(), module_copies::readFile(MODULE_FIXTURE));
    double seconds = 0;
    // The state asked for again and again meanwhile, each answered.
    const json module = served.reloaded(1, Clock::now(), seconds, std::chrono::seconds(30));
    ASSERT_FALSE(module.is_null()) << "no reload";
    std::printf("20001 clicks reloaded %.0f ms after the file's last write\n", seconds * 1000);
    EXPECT_TRUE(module.at("running").get<bool>()) << module.at("error");
    EXPECT_EQ(module.at("reloadClicks"), 20001);
    EXPECT_EQ(module.at("elements").at(fixture::modeLamp).at("shows"),
              before.at(fixture::modeLamp).at("shows"));
    EXPECT_FALSE(module.at("elements").at(fixture::modeLamp).at("shows").is_null());
}

}  // namespace
