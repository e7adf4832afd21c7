#include "source_watcher.h"

#include <sys/inotify.h>

#include <algorithm>
#include <optional>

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
    : changed_(std::move(changed)), channel_("the sources") {
    for (const std::string& folder : leftOut) {
        std::error_code ignored;
        leftOut_.push_back(fs::weakly_canonical(fs::absolute(folder), ignored));
    }
    for (const std::string& folder : folders) {
        std::error_code ignored;
        add(fs::weakly_canonical(fs::absolute(folder), ignored));
    }
    thread_ = std::thread([this] { watch(); });
}

SourceWatcher::~SourceWatcher() {
    channel_.stop();
    thread_.join();
}

bool SourceWatcher::add(const fs::path& folder) {
    if (folders_.size() >= mostFolders) return false;
    if (std::find(leftOut_.begin(), leftOut_.end(), folder) != leftOut_.end()) return false;
    // A build tree (CMake's, say) holds what a build makes, no sources.
    std::error_code missing;
    if (fs::exists(folder / "CMakeCache.txt", missing)) return false;
    const int watch = inotify_add_watch(channel_.descriptor(), folder.c_str(), edits);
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
    const auto take = [&](const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            lastEdit = Clock::now();  // too many edits to tell: some were sources
            return;
        }
        if (event.mask & IN_IGNORED) {
            folders_.erase(event.wd);
            return;
        }
        const auto folder = folders_.find(event.wd);
        if (event.len == 0 || folder == folders_.end() || !isSourceName(event.name)) return;
        const fs::path path = folder->second / event.name;
        if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO))) {
            // A folder made or moved in: watched from now on; it counts as
            // an edit once it holds a source.
            if (add(path)) lastEdit = Clock::now();
            return;
        }
        if (event.mask & IN_ISDIR) {
            if (event.mask & (IN_MOVED_FROM | IN_DELETE)) lastEdit = Clock::now();
            return;
        }
        // A file made is edited when it is written and closed.
        if (event.mask & IN_CREATE) return;
        lastEdit = Clock::now();
    };
    for (;;) {
        if (!channel_.wait(edited() ? std::optional(lastEdit + quiet) : std::nullopt, take)) return;
        if (edited() && Clock::now() - lastEdit >= quiet) {
            lastEdit = Clock::time_point::min();
            changed_();
        }
    }
}

}  // namespace gaugeview
