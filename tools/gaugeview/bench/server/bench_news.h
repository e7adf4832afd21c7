// What happened to each module, for every page: its build (the command,
// whether it builds, what the last build said) and its latest event: a
// build begun, failed or done, a reload, a fault, a start that loads again.
// Each module's event replaces the one before, so none stays once it is no
// longer so. Reloads and faults are read off the modules as the state is;
// builds are told. On the bench's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bench.h"
#include "build_runner.h"

namespace gaugeview {

class BenchNews {
public:
    // The most errors a module's state carries; the log has them all.
    static constexpr std::size_t errorsShown = 20;

    explicit BenchNews(const Bench& bench);

    void buildPlanned(std::size_t module, const std::string& command,
                      const std::vector<std::string>& watched);
    void buildNotPlanned(std::size_t module);
    void buildStarted(std::size_t module);
    void buildEnded(std::size_t module, BuildOutcome outcome);
    // Reloads and faults since the last look.
    void observe(const Bench& bench);

    // Null for a module the bench does not build.
    nlohmann::json buildOf(std::size_t module) const;
    // Each module's latest event, in the modules' order.
    nlohmann::json events() const;
    // The last build's log; null before the first has ended.
    const std::string* buildLog(std::size_t module) const;

private:
    void tell(std::size_t module, const char* kind, std::string text, bool failed);

    struct Build {
        std::string command;
        std::vector<std::string> watched;
        bool building = false;
        int started = 0;  // builds begun
        std::optional<BuildOutcome> last;
    };
    struct Seen {
        bool known = false;
        int reloads = 0;
        std::string error;
    };
    struct Event {
        std::string kind, text;
        bool failed = false;
        long long at = 0;  // milliseconds since 1970, as the page tells the time
        std::uint64_t serial = 0;
    };
    std::vector<std::string> names_;
    std::vector<std::optional<Build>> builds_;
    std::vector<Seen> seen_;
    std::vector<std::optional<Event>> events_;
    std::uint64_t serial_ = 0;
};

}  // namespace gaugeview
