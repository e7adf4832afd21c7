// gaugeview --serve as a program: the address line, serving, stopping on
// SIGTERM, and the command lines it refuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_client.h"
#include "program_run.h"

namespace {

// A bench started in the background; the first line it prints is its address.
struct RunningBench {
    // The constructor returns only once the bench has printed its first line or closed its output,
    // because fgets blocks until then. A test can therefore connect as soon as the object exists,
    // with no sleep or retry.
    explicit RunningBench(const std::vector<std::string>& arguments) {
        int out[2];
        // When no pipe can be made, pid stays -1 and address stays empty, so the destructor has
        // nothing to kill or close.
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            // The pipe's write end becomes the child's standard output. Both original descriptors
            // are then closed, so that the child holds the pipe through stdout alone and its exit
            // ends the stream.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            // execv wants an array of non-const char pointers that ends in a null pointer, hence
            // the casts and the last push_back. The pointers lead into the strings of arguments,
            // which outlive the call.
            std::vector<char*> argv{const_cast<char*>(GAUGEVIEW)};
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(GAUGEVIEW, argv.data());
            // Reached only when execv fails. _exit leaves without running the exit handlers or
            // flushing the stdio buffers that the fork copied from the test program; 127 is the
            // shell's status for a command that was not found.
            _exit(127);
        }
        // The parent has to drop its own copy of the write end. With it open, fgets below would
        // wait forever for a bench that ends without printing anything.
        close(out[1]);
        output = fdopen(out[0], "r");
        char line[256] = {};
        // fgets keeps the newline, so address ends in "/\n" for a line that ends in a slash. It
        // stays empty when the bench ends without a line.
        if (output != nullptr && std::fgets(line, sizeof line, output) != nullptr) address = line;
    }
    // Cleans up after a test that an ASSERT leaves before it reaches stop(). SIGKILL cannot be
    // caught, so the waitpid that reaps the child does not hang on a bench that ignores other
    // signals.
    ~RunningBench() {
        if (pid > 0 && !stopped) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (output != nullptr) std::fclose(output);
    }
    // Gives the bench's exit code, or -1 when a signal ended it. A bench without a handler for
    // SIGTERM would die of the signal and yield -1, so comparing the result with 0 proves an
    // orderly end.
    int stop() {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        stopped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid = -1;
    FILE* output = nullptr;
    std::string address;
    // Set once stop() has reaped the process. From then on the system may give the same pid to
    // another process, which the destructor must not kill.
    bool stopped = false;
};

// The benches here keep their states in a folder of the test's, not the user's.
const std::filesystem::path stateHome = [] {
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder. The variable is set during static initialization, before any test starts, and each
    // bench inherits it through fork and execv.
    const auto folder =
        std::filesystem::temp_directory_path() / ("serve_program_" + std::to_string(getpid()));
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    return folder;
}();

// Searches from the end because the scheme has a colon too. For an address ending in ":8300/" atoi
// starts behind the last colon and stops at the slash, giving 8300. An address without a colon,
// such as the empty one of a bench that failed to start, gives 0.
int portOf(const std::string& address) {
    const std::size_t colon = address.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(address.c_str() + colon + 1);
}

// A state kept on the bench is a file of the user's state folder, and a
// bench started again on that folder (--keep-dir) has it, its picture too.
TEST(ServeProgram, KeptStatesOutliveTheBenchInTheirFolder) {
    // The first bench gets no --keep-dir, so finding the file here also checks the default folder
    // below XDG_STATE_HOME. The second bench is pointed at the same folder explicitly.
    const std::filesystem::path folder = stateHome / "gaugeview" / "kept";
    {
        // Port 0 lets the system choose a free port, so that parallel tests do not collide; the
        // real one is read from the address. The block ends this bench before the second one
        // starts.
        RunningBench bench({MODULE_FIXTURE, "--serve", "--port", "0", "--set", "65=90"});
        bench_client::Client client(portOf(bench.address));
        const auto kept = client.post("/api/keep", R"({"name":"at 90"})");
        ASSERT_TRUE(kept) << client.error();
        EXPECT_EQ(kept->status, 200) << kept->body;
        EXPECT_EQ(bench.stop(), 0);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "at 90.scenario"));

    // This bench starts without --set, so its picture differs from the kept one until the state is
    // restored.
    RunningBench again({MODULE_FIXTURE, "--serve", "--port", "0", "--keep-dir", folder.string()});
    bench_client::Client client(portOf(again.address));
    const auto state = client.get("/api/state");
    ASSERT_TRUE(state) << client.error();
    const nlohmann::json kept = nlohmann::json::parse(state->body).at("kept");
    ASSERT_EQ(kept.size(), 1u) << state->body;
    EXPECT_EQ(kept.at(0).at("name"), "at 90");
    // Returns -1 when no answer came, a value that neither the check for more than 0 nor the one
    // for exactly 0 accepts. The name is percent-encoded here: "at%2090" is "at 90".
    const auto differing = [&] {
        const auto answer = client.get("/api/difference?module=0&name=at%2090");
        EXPECT_TRUE(answer && answer->status == 200) << (answer ? answer->body : client.error());
        return answer ? std::atoll(answer->header("X-Differing-Pixels").c_str()) : -1;
    };
    EXPECT_GT(differing(), 0);  // the needle at 0, kept at 90
    // Restoring brings back the kept values, so the same comparison that counted differing pixels
    // before now has to count none.
    ASSERT_EQ(client.post("/api/restore", R"({"name":"at 90"})")->status, 200);
    EXPECT_EQ(differing(), 0);
    EXPECT_EQ(again.stop(), 0);
    std::filesystem::remove_all(stateHome);
}

TEST(ServeProgram, PrintsItsAddressServesAndStopsOnSigterm) {
    RunningBench bench({MODULE_FIXTURE, "--serve", "--port", "0", "--set", "65=90"});
    // "http://127.0.0.1:PORT/" and nothing else on the line.
    const std::string prefix = "http://127.0.0.1:";
    // rfind with position 0 can match only at the start, so this tests for a prefix without
    // searching the rest of the line.
    ASSERT_EQ(bench.address.rfind(prefix, 0), 0u) << bench.address;
    // Cuts out what lies between the prefix and the next slash. With port 8300 the prefix is 17
    // characters long and the slash is at 21, so 4 characters remain: "8300".
    const std::string port =
        bench.address.substr(prefix.size(), bench.address.find('/', prefix.size()) - prefix.size());
    ASSERT_FALSE(port.empty());
    // The digits are checked before std::stoi below, which would throw on text that is no number.
    ASSERT_EQ(port.find_first_not_of("0123456789"), std::string::npos) << bench.address;
    ASSERT_EQ(bench.address, prefix + port + "/\n");
    bench_client::Client client(std::stoi(port));
    const auto state = client.get("/api/state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status, 200);
    // The page's state carries the value as a string, in quotes, but the scale as a bare number,
    // and the two searches depend on that form.
    EXPECT_NE(state->body.find(R"("value":"90")"), std::string::npos);  // --set reaches the page
    EXPECT_NE(state->body.find(R"("scale":3)"), std::string::npos);     // the bench's first scale

    // A second bench on the same port says so and ends.
    const ProgramRun second = runGaugeview({MODULE_FIXTURE, "--serve", "--port", port});
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("cannot listen on 127.0.0.1:" + port), std::string::npos) << second.output;

    EXPECT_EQ(bench.stop(), 0);
}

TEST(ServeProgram, RefusesWhatTheBenchCannotFollow) {
    struct Failure {
        std::vector<std::string> arguments;
        int status;
        std::string says;
    };
    // Status 2 marks command lines whose options are wrong or do not go together. Status 1 marks
    // those that fail on what an option names: an address that cannot be listened on or a scenario
    // file that cannot be read. Each text is only a part of the message, so the wording around it
    // may change.
    const Failure failures[] = {
        {{MODULE_FIXTURE, "--serve", "-o", "x.png"}, 2, "--serve draws on the page: leave out -o"},
        {{MODULE_FIXTURE, "--serve", "--click", "1,1"}, 2, "leave out --click"},
        {{MODULE_FIXTURE, "--serve", "--frames", "3"}, 2, "leave out --frames"},
        {{MODULE_FIXTURE, "--serve", "--fps", "5"}, 2, "--fps belongs to --scenario"},
        {{MODULE_FIXTURE, "--serve", "--port", "65536"}, 2, "--port takes a whole number from 0 to 65535"},
        {{MODULE_FIXTURE, "--port", "8300", "-o", "x.png"}, 2, "--port belongs to --serve"},
        {{MODULE_FIXTURE, "--keep-dir", "kept", "-o", "x.png"}, 2, "--keep-dir belongs to --serve"},
        {{MODULE_FIXTURE, "--build", "make", "-o", "x.png"}, 2, "--build belongs to --serve"},
        {{MODULE_FIXTURE, "--serve", "--build", " "},
         2,
         "--build takes the command line that builds the modules"},
        {{MODULE_FIXTURE, "--serve", "--build", "make", "--no-build"}, 2, "give one"},
        {{MODULE_FIXTURE, MODULE_FIXTURE, "-o", "x.png"}, 2, "one module at a time"},
        {{MODULE_FIXTURE, "--serve", "--listen", "0.0.0.0"}, 1, "one address of this machine, not 0.0.0.0"},
        {{MODULE_FIXTURE, "--serve", "--listen", "my-host"}, 1, "an IP address of this machine"},
        {{MODULE_FIXTURE, "--serve", "--scenario", "/no/such.scenario"}, 1, "cannot read the scenario file"},
    };
    // The checks are EXPECT, not ASSERT, so one failing row does not keep the later ones from
    // running.
    for (const Failure& failure : failures) {
        const ProgramRun run = runGaugeview(failure.arguments);
        EXPECT_EQ(run.status, failure.status) << failure.says << "\n" << run.output;
        EXPECT_NE(run.output.find(failure.says), std::string::npos) << run.output;
    }
}

}  // namespace
