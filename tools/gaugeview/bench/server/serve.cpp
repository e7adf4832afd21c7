#include "serve.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "bench.h"
#include "bench_server.h"
#include "child_processes.h"
#include "default_scenario.h"
#include "kept_folder.h"
#include "gauge_build_plan.h"

namespace gaugeview {
namespace {

// What builds each module, said on the terminal as the page says it.
std::vector<std::optional<BuildPlan>> buildPlans(Bench& bench, const ViewOptions& options) {
    std::error_code error;
    const std::string here = std::filesystem::current_path(error).string();
    std::vector<std::optional<BuildPlan>> plans;
    for (std::size_t i = 0; i < bench.moduleCount(); ++i) {
        const IsolatedModule& module = bench.module(i);
        plans.push_back(buildPlanFor(module.path(), options.build, here));
        if (!plans.back()) continue;
        std::string watched;
        for (const std::string& folder : plans.back()->watched)
            watched += (watched.empty() ? "" : ", ") + folder;
        std::fprintf(stderr, "gaugeview: %s is built by \"%s\" on each edit in %s\n", module.name().c_str(),
                     plans.back()->command.shown.c_str(), watched.c_str());
    }
    return plans;
}

}  // namespace

int serve(const ViewOptions& options) {
    // Read the scenario first: its mistakes need no module.
    std::optional<Scenario> scenario;
    if (options.scenario) {
        scenario = *options.scenario == defaultScenarioName
                       ? parseScenario(defaultScenarioText(), "built-in flight")
                       : readScenarioFile(*options.scenario);
        if (options.fps) scenario->fps = *options.fps;
        // The command line's view and scale over the scenario's.
        if (options.outside) scenario->outside.reset();
        if (options.scaleGiven) scenario->scale.reset();
    }

    // Signals go to one thread that stops the server; every thread started
    // from here on inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signal : programStopSignals) sigaddset(&stopSignals, signal);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A browser that closes a connection early must not end the program.
    signal(SIGPIPE, SIG_IGN);

    BenchSetup setup{
        {options.module},
        options.outside,
        options.settings,
        {thisProgram(), options.timeLimit},
        options.scale,
        options.keepDir.value_or(defaultKeepFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")))};
    if (setup.keepFolder.empty())
        std::fprintf(
            stderr,
            "gaugeview: warning: no HOME nor --keep-dir: the states kept last as long as the bench\n");
    setup.modules.insert(setup.modules.end(), options.moreModules.begin(), options.moreModules.end());
    Bench bench(setup);
    if (scenario) bench.load(std::move(*scenario));
    for (std::size_t i = 0; i < bench.moduleCount(); ++i)
        if (!bench.module(i).error().empty())
            std::fprintf(stderr, "gaugeview: %s (the page shows it; the other modules go on)\n",
                         bench.module(i).error().c_str());

    // The scale a scenario line names, unless --scale gave one.
    BenchServer server(bench, bench.scale());
    server.bind(options.listen, options.port);
    server.watchModules();
    if (!options.noBuild) server.buildModules(buildPlans(bench, options));
    if (server.url().find("//127.") == std::string::npos && server.url().find("//[::1]") == std::string::npos)
        std::fprintf(stderr, "gaugeview: warning: the bench has no password; whoever reaches %s can use it\n",
                     server.url().c_str());

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    std::printf("%s\n", server.url().c_str());
    std::fflush(stdout);
    server.run();
    // Stopped by a signal, or the server gave up: wake the waiting thread either way.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}

}  // namespace gaugeview
