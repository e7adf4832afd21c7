#include "source_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace gaugeview {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A file written, made, moved in or out, or removed; a folder made.
constexpr std::uint32_t edits =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_ONLYDIR | IN_DONT_FOLLOW;

bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

bool isSourceName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name[0] == '#' || name.back() == '~') return false;
    if (name == "4913") return false;  // vim's probe of whether it may write the folder
    for (const char* made : {".o", ".obj", ".a", ".so", ".gau", ".dll", ".d", ".swp", ".swx", ".tmp"})
        if (endsWith(name, made)) return false;
    return true;
}

SourceWatcher::SourceWatcher(std::vector<std::string> folders, std::vector<std::string> leftOut,
                             std::function<void()> changed)
    : changed_(std::move(changed)) {
    for (const std::string& folder : leftOut) {
        std::error_code ignored;
        leftOut_.push_back(fs::weakly_canonical(fs::absolute(folder), ignored));
    }
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0)
        throw std::runtime_error(std::string("cannot watch the sources: ") + std::strerror(errno));
    if (pipe2(stop_, O_CLOEXEC) != 0) {
        close(inotify_);
        throw std::runtime_error(std::string("cannot watch the sources: ") + std::strerror(errno));
    }
    for (const std::string& folder : folders) {
        std::error_code ignored;
        add(fs::weakly_canonical(fs::absolute(folder), ignored));
    }
    thread_ = std::thread([this] { watch(); });
}

SourceWatcher::~SourceWatcher() {
    const char stop = 1;
    if (write(stop_[1], &stop, 1) < 0) {
    }
    thread_.join();
    close(stop_[0]);
    close(stop_[1]);
    close(inotify_);
}

bool SourceWatcher::add(const fs::path& folder) {
    if (folders_.size() >= mostFolders) return false;
    if (std::find(leftOut_.begin(), leftOut_.end(), folder) != leftOut_.end()) return false;
    // A build tree (CMake's, say) holds what a build makes, no sources.
    std::error_code missing;
    if (fs::exists(folder / "CMakeCache.txt", missing)) return false;
    const int watch = inotify_add_watch(inotify_, folder.c_str(), edits);
    if (watch < 0) return false;
    folders_[watch] = folder;
    // What lies in it already: a folder made with its files before its
    // watch came.
    bool sources = false;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!isSourceName(name)) continue;
        std::error_code kind;
        if (entry->is_directory(kind) && !entry->is_symlink(kind))
            sources = add(entry->path()) || sources;
        else
            sources = true;
    }
    return sources;
}

void SourceWatcher::watch() {
    // The last edit of a burst not yet told; none while the sources are quiet.
    Clock::time_point lastEdit = Clock::time_point::min();
    const auto edited = [&] { return lastEdit != Clock::time_point::min(); };
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        int timeout = -1;
        if (edited())
            timeout = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(lastEdit + quiet - Clock::now())
                           .count() +
                       1));
        pollfd watched[] = {{inotify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(watched, 2, timeout) < 0 && errno != EINTR) return;
        if (watched[1].revents != 0) return;
        if (watched[0].revents & POLLIN) {
            const ssize_t got = read(inotify_, buffer, sizeof buffer);
            for (ssize_t at = 0; got > 0 && at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    lastEdit = Clock::now();  // too many edits to tell: some were sources
                    continue;
                }
                if (event->mask & IN_IGNORED) {
                    folders_.erase(event->wd);
                    continue;
                }
                const auto folder = folders_.find(event->wd);
                if (event->len == 0 || folder == folders_.end() || !isSourceName(event->name)) continue;
                const fs::path path = folder->second / event->name;
                if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO))) {
                    // A folder made or moved in: watched from now on; it counts
                    // as an edit once it holds a source.
                    if (add(path)) lastEdit = Clock::now();
                    continue;
                }
                if (event->mask & IN_ISDIR) {
                    if (event->mask & (IN_MOVED_FROM | IN_DELETE)) lastEdit = Clock::now();
                    continue;
                }
                // A file made is edited when it is written and closed.
                if (event->mask & IN_CREATE) continue;
                lastEdit = Clock::now();
            }
        }
        if (edited() && Clock::now() - lastEdit >= quiet) {
            lastEdit = Clock::time_point::min();
            changed_();
        }
    }
}

}  // namespace gaugeview
