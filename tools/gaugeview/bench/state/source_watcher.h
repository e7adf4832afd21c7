// Watches a gauge's source folders, every folder below them too (one made
// later as well), and says once for each burst of edits that the sources
// have changed. What is no source is left out: hidden files and folders,
// an editor's backup and swap files, and what a build makes (objects,
// libraries, modules).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "inotify_channel.h"

namespace gaugeview {

// Whether a file's name is one an edit of the sources writes.
bool isSourceName(const std::string& name);

class SourceWatcher {
public:
    // How long the sources must stay quiet after an edit: an editor writes
    // a file in several steps, and a checkout many files.
    static constexpr std::chrono::milliseconds quiet{200};
    // The most folders watched, a bound on what one tree of sources takes.
    static constexpr std::size_t mostFolders = 4096;

    // Calls `changed` on a thread of its own. Folders that do not exist are
    // left out; so is every folder in `leftOut` (a build's own output)
    // and every build tree (one that holds a CMakeCache.txt).
    SourceWatcher(std::vector<std::string> folders, std::vector<std::string> leftOut,
                  std::function<void()> changed);
    ~SourceWatcher();  // stops watching
    SourceWatcher(const SourceWatcher&) = delete;
    SourceWatcher& operator=(const SourceWatcher&) = delete;

private:
    // Watches the folder and those below it; says whether it holds a source file.
    bool add(const std::filesystem::path& folder);
    void watch();

    std::vector<std::filesystem::path> leftOut_;
    std::function<void()> changed_;
    InotifyChannel channel_;
    std::map<int, std::filesystem::path> folders_;  // by watch
    std::thread thread_;
};

}  // namespace gaugeview
