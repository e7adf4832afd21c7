// The flight's GIF made beside the bench: gaugeview itself, started as a
// process of its own on the scenario the bench has loaded, writes it as
// `gaugeview --scenario -o NAME.gif` does, and says on its error output how
// far it has come. One at a time; the bench's thread never waits for it,
// and it is ended if it runs longer than it may or writes more than the
// bench would serve.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gaugeview {

struct GifOrder {
    std::string program;  // gaugeview
    std::string module;   // the module file
    std::string name;     // the module's name, for the file and the messages
    std::string scenarioText;
    std::optional<int> fps;  // when it is a whole number: one the scenario's text may not have said
    int scale = 1;
    bool outside = false;
    std::vector<std::string> settings;  // TOKEN=VALUE, as --set takes them
    int timeLimit = 5;
};

struct GifProgress {
    enum class Stage { none, making, ready, failed };
    Stage stage = Stage::none;
    std::uint64_t order = 0;  // counts the GIFs asked for
    std::string name;
    int done = 0;  // frames drawn
    int total = 0;
    std::string error;
};

const char* stageName(GifProgress::Stage stage);

class GifMaking {
public:
    // The largest GIF the bench serves, and the longest it waits for one.
    static constexpr std::uintmax_t largestGif = 256u << 20;
    static constexpr std::chrono::minutes longestMaking{15};

    GifMaking() = default;
    ~GifMaking();
    GifMaking(const GifMaking&) = delete;
    GifMaking& operator=(const GifMaking&) = delete;

    // Starts making a GIF; false while one is being made. Throws
    // std::runtime_error when the process cannot be started.
    bool start(const GifOrder& order);
    GifProgress progress() const;
    // The finished GIF's bytes, if the latest is ready.
    std::optional<std::string> gif() const;

private:
    void follow(pid_t process, int errors, std::chrono::steady_clock::time_point until);
    void takeOutput(std::string& pending, bool all);
    void finish(pid_t process, bool cut, const std::string& why);
    void clear();

    std::string folder_;  // the latest GIF's own, removed with the next one
    std::string file_;
    mutable std::mutex mutex_;
    GifProgress progress_;
    std::string lastMessage_;
    std::atomic<bool> stopping_{false};
    std::thread follower_;
};

}  // namespace gaugeview
