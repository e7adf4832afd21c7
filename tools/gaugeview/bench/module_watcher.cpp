/*
 * Turns inotify events on the files' folders into one callback per file and burst. The constructor
 * sets up the descriptors and the lists by file, then starts a thread that runs the watch loop.
 * That loop notes when a file last changed and calls back once the quiet time has passed. The
 * destructor writes to a pipe that the loop polls too, then joins the thread before closing the
 * descriptors it uses.
 */
#include "module_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>

namespace gaugeview {
namespace {

using Clock = std::chrono::steady_clock;

// A file written in place, created, or renamed into its place.
constexpr std::uint32_t changes = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

}  // namespace

ModuleWatcher::ModuleWatcher(std::vector<std::string> paths, std::function<void(std::size_t)> changed)
    : changed_(std::move(changed)) {
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0)
        throw std::runtime_error(std::string("cannot watch the module files: ") + std::strerror(errno));
    if (pipe2(stop_, O_CLOEXEC) != 0) {
        close(inotify_);
        throw std::runtime_error(std::string("cannot watch the module files: ") + std::strerror(errno));
    }
    // Folders are watched rather than files, because a file renamed over another is a new inode
    // that a watch on the old one would miss. Two files in one folder get the same watch
    // descriptor.
    for (const std::string& path : paths) {
        const std::filesystem::path file(path);
        const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
        folders_.push_back(folder);
        names_.push_back(file.filename().string());
        // A folder that cannot be watched leaves its files without reloads.
        watches_.push_back(inotify_add_watch(inotify_, folder.c_str(), changes));
    }
    // Started last, since the thread reads the fields filled above.
    thread_ = std::thread([this] { watch(); });
}

ModuleWatcher::~ModuleWatcher() {
    const char stop = 1;
    if (write(stop_[1], &stop, 1) < 0) {
    }
    // Waits for a running callback to return, so the callback must not destroy the watcher itself.
    thread_.join();
    close(stop_[0]);
    close(stop_[1]);
    close(inotify_);
}

void ModuleWatcher::watch() {
    std::map<std::size_t, Clock::time_point> pending;  // file -> its last change
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        int timeout = -1;
        if (!pending.empty()) {
            Clock::time_point due = Clock::time_point::max();
            for (const auto& [file, last] : pending) due = std::min(due, last + quiet);
            // The cast drops fractions, so one is added: 99.6 ms left gives 100, not 99, which
            // would wake the loop too early.
            timeout = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count() + 1));
        }
        pollfd watched[] = {{inotify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(watched, 2, timeout) < 0 && errno != EINTR) return;
        if (watched[1].revents != 0) return;
        if (watched[0].revents & POLLIN) {
            const ssize_t got = read(inotify_, buffer, sizeof buffer);
            for (ssize_t at = 0; got > 0 && at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // Without a name the event concerns the folder itself or a queue overflow.
                if (event->len == 0) continue;
                // A further change overwrites the time, which restarts the file's wait.
                for (std::size_t file = 0; file < names_.size(); ++file)
                    if (event->wd == watches_[file] && names_[file] == event->name)
                        pending[file] = Clock::now();
            }
        }
        for (auto it = pending.begin(); it != pending.end();) {
            if (Clock::now() - it->second >= quiet) {
                // Whatever the reload meets stays with it: the watch goes on.
                try {
                    changed_(it->first);
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "gaugeview: reloading %s failed: %s\n",
                                 (folders_[it->first] + "/" + names_[it->first]).c_str(), error.what());
                }
                // Changes made during the callback are still queued in inotify and start a new
                // entry in the next round.
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
    }
}

}  // namespace gaugeview
