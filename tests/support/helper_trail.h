// The file in which a helper that forks on above itself writes the number
// of each generation: read again and again, it shows whether the helper
// still lives, however fast it forks.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

class HelperTrail {
public:
    // Names the file for every helper started from now on, through the
    // environment that module processes inherit.
    HelperTrail()
        : path_(std::filesystem::temp_directory_path() / ("helper-trail-" + std::to_string(getpid()))) {
        std::filesystem::remove(path_);
        setenv("FIXTURE_HELPER_TRAIL", path_.c_str(), 1);
    }
    ~HelperTrail() {
        unsetenv("FIXTURE_HELPER_TRAIL");
        std::filesystem::remove(path_);
    }
    HelperTrail(const HelperTrail&) = delete;
    HelperTrail& operator=(const HelperTrail&) = delete;
    const std::string& path() const { return path_.native(); }

    // The last generation written, 0 before the first.
    std::uint32_t generation() const {
        std::uint32_t number = 0;
        const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0;
        if (pread(fd, &number, sizeof number, 0) != sizeof number) number = 0;
        close(fd);
        return number;
    }
    // Whether a helper writes within `wait`, a generation after `since`.
    bool moves(std::uint32_t since, std::chrono::milliseconds wait = std::chrono::milliseconds(5000)) const {
        for (const auto until = std::chrono::steady_clock::now() + wait;
             std::chrono::steady_clock::now() < until;) {
            if (generation() > since) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Whether it has stopped: nothing written for `quiet`, ten times what
    // a generation takes, within a few seconds.
    bool stopped(std::chrono::milliseconds quiet = std::chrono::milliseconds(200)) const {
        for (int look = 0; look < 10; ++look) {
            const std::uint32_t before = generation();
            std::this_thread::sleep_for(quiet);
            if (generation() == before) return true;
        }
        return false;
    }

private:
    std::filesystem::path path_;
};
