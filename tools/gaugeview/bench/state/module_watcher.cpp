#include "module_watcher.h"

#include <sys/inotify.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

namespace gaugeview {
namespace {

using Clock = std::chrono::steady_clock;

// On the file's folder: a file written in place, created, or renamed into
// its place. On every folder on the way to it: the way's next folder made,
// removed or moved. Every watch has the same mask, as one folder may be on
// the way to several files.
constexpr std::uint32_t changes = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t gone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;
constexpr std::uint32_t wayChanged = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

}  // namespace

ModuleWatcher::ModuleWatcher(std::vector<std::string> paths, std::function<void(std::size_t)> changed)
    : changed_(std::move(changed)), channel_("the module files") {
    for (const std::string& path : paths) {
        std::error_code error;
        const std::filesystem::path file = std::filesystem::absolute(path, error).lexically_normal();
        folders_.push_back(file.parent_path().string());
        names_.push_back(file.filename().string());
        ways_.emplace_back();
        armed_.push_back(false);
        parts_.emplace_back();
        for (const auto& part : file.parent_path())
            if (!part.empty()) parts_.back().push_back(part.string());
        arm(folders_.size() - 1);
    }
    thread_ = std::thread([this] { watch(); });
}

ModuleWatcher::~ModuleWatcher() {
    channel_.stop();
    thread_.join();
}

bool ModuleWatcher::arm(std::size_t file) {
    std::vector<int> way;
    std::filesystem::path at;
    const auto& parts = parts_[file];
    for (const std::string& part : parts) {
        at /= part;
        // A folder that cannot be watched (no right to read it, or out of
        // watches) ends the way there, as does one not made yet.
        const int watch = inotify_add_watch(channel_.descriptor(), at.c_str(), changes);
        if (watch < 0) break;
        way.push_back(watch);
    }
    armed_[file] = way.size() == parts.size();
    ways_[file] = std::move(way);
    return armed_[file];
}

void ModuleWatcher::dropUnused(const std::vector<int>& before) {
    for (const int watch : before) {
        bool used = false;
        for (const auto& way : ways_) used = used || std::find(way.begin(), way.end(), watch) != way.end();
        if (!used) inotify_rm_watch(channel_.descriptor(), watch);
    }
}

void ModuleWatcher::rearm(std::size_t file, std::map<std::size_t, Clock::time_point>& pending) {
    const std::vector<int> before = ways_[file];
    const int ownBefore = armed_[file] && !before.empty() ? before.back() : -1;
    // A folder watched afresh (made again since, perhaps long since the
    // old one went) may have had the file written before the watch came.
    if (arm(file) && ways_[file].back() != ownBefore) {
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::path(folders_[file]) / names_[file], error))
            pending[file] = Clock::now();
    }
    dropUnused(before);
}

void ModuleWatcher::watch() {
    std::map<std::size_t, Clock::time_point> pending;  // file -> its last change
    const auto take = [&](const inotify_event& event) {
        for (std::size_t file = 0; file < names_.size(); ++file) {
            const std::vector<int>& way = ways_[file];
            const auto on = std::find(way.begin(), way.end(), event.wd);
            if (on == way.end()) continue;
            const bool own = armed_[file] && on + 1 == way.end();
            if (event.mask & gone) {
                rearm(file, pending);
            } else if (!own) {
                // The way's next folder made, removed or moved.
                const auto next = static_cast<std::size_t>(on - way.begin()) + 1;
                if ((event.mask & IN_ISDIR) && (event.mask & wayChanged) && event.len > 0 &&
                    next < parts_[file].size() && parts_[file][next] == event.name)
                    rearm(file, pending);
            } else if (event.len > 0 && names_[file] == event.name &&
                       (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE))) {
                pending[file] = Clock::now();
            }
        }
    };
    for (;;) {
        std::optional<Clock::time_point> due;
        for (const auto& [file, last] : pending)
            due = std::min(due.value_or(Clock::time_point::max()), last + quiet);
        if (!channel_.wait(due, take)) return;
        for (auto it = pending.begin(); it != pending.end();) {
            if (Clock::now() - it->second >= quiet) {
                // Whatever the reload meets stays with it: the watch goes on.
                try {
                    changed_(it->first);
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "gaugeview: reloading %s failed: %s\n",
                                 (folders_[it->first] + "/" + names_[it->first]).c_str(), error.what());
                }
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
    }
}

}  // namespace gaugeview
