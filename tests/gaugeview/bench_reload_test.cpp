// A module file the bench serves, rebuilt while it serves it: the bench
// reloads it by itself, with the values set so far, a second at most after
// the last write; a file that fails to load shows its error and is reloaded
// again at its next change.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "bench.h"
#include "bench_server.h"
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
          server(bench, 3) {
        server.bind("127.0.0.1", 0);
        serving = std::thread([this] { server.run(); });
        server.watchModules();
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_read_timeout(10);
    }
    ~ServedCopy() {
        server.stop();
        serving.join();
    }
    json state() {
        const auto answer = client->Get("/api/state");
        return answer && answer->status == 200 ? json::parse(answer->body) : json();
    }
    std::uint64_t version() {
        const auto answer = client->Get("/api/version");
        return answer && answer->status == 200 ? json::parse(answer->body).at("version").get<std::uint64_t>()
                                               : 0;
    }
    // The module's state once the bench has reloaded it `reloads` times, and
    // how long after `changed` that was; null after two seconds.
    json reloaded(int reloads, Clock::time_point changed, double& seconds) {
        const auto until = changed + std::chrono::seconds(2);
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
    gaugeview::BenchServer server;
    std::thread serving;
    std::unique_ptr<httplib::Client> client;
};

TEST(BenchReload, ARebuiltModuleIsReloadedByItself) {
    ServedCopy served;
    ASSERT_EQ(served.state().at("modules").at(0).at("gauge"), "Fixture");
    const std::uint64_t before = served.version();

    // Another gauge built into the same file: its picture, without a click.
    rebuild(served.copy.path(), module_copies::readFile(MODULE_PELMAR));
    double seconds = 0;
    json module = served.reloaded(1, Clock::now(), seconds);
    ASSERT_FALSE(module.is_null()) << "no reload within two seconds";
    std::printf("reloaded %.0f ms after the file's last write\n", seconds * 1000);
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(module.at("gauge"), "Lissend");
    EXPECT_TRUE(module.at("running").get<bool>()) << module.at("error");
    EXPECT_EQ(module.at("picture").at("width"), 11);
    EXPECT_GT(served.version(), before);

    // A build that does not load shows its error, and the next one loads again.
    rebuild(served.copy.path(), module_copies::readFile(MODULE_FIXTURE_UPDATE_FAULT));
    module = served.reloaded(2, Clock::now(), seconds);
    ASSERT_FALSE(module.is_null());
    EXPECT_FALSE(module.at("running").get<bool>());
    EXPECT_NE(module.at("error").get<std::string>().find("the module crashed"), std::string::npos);
    rebuild(served.copy.path(), module_copies::readFile(MODULE_FIXTURE));
    module = served.reloaded(3, Clock::now(), seconds);
    ASSERT_FALSE(module.is_null());
    EXPECT_TRUE(module.at("running").get<bool>()) << module.at("error");
    EXPECT_EQ(module.at("gauge"), "Fixture");
}

}  // namespace
