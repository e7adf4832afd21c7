// Watches the module files the bench serves: when one is replaced or
// rewritten (a build writes it, often in several steps: the linker, then a
// tool that adds a section by writing a copy and renaming it over), it waits
// until the file has been quiet for a moment and then says which changed.
// A folder that goes (as `rm -rf build` takes it) is followed: every folder
// on the way to the file's is watched for that way's next folder going or
// coming (a folder's own end is told late while a process still has it
// open), so the file's folder is watched again once it is made again, and a
// module file found there then counts as changed.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "inotify_channel.h"

namespace gaugeview {

class ModuleWatcher {
public:
    // How long a file must stay quiet after its last change.
    static constexpr std::chrono::milliseconds quiet{250};

    // Calls `changed` with the index of a file in `paths`, on a thread of
    // its own, once for each burst of changes to that file.
    ModuleWatcher(std::vector<std::string> paths, std::function<void(std::size_t)> changed);
    ~ModuleWatcher();  // stops watching
    ModuleWatcher(const ModuleWatcher&) = delete;
    ModuleWatcher& operator=(const ModuleWatcher&) = delete;

private:
    void watch();
    // Watches the folders on the way to the file's, as far as they go;
    // true once the file's own folder is watched.
    bool arm(std::size_t file);
    // After a folder on the way went or came: watched again as far as the
    // folders go; a file in a folder watched afresh has changed.
    void rearm(std::size_t file, std::map<std::size_t, std::chrono::steady_clock::time_point>& pending);
    // Lets go of the watches no file's way has any more.
    void dropUnused(const std::vector<int>& before);

    std::vector<std::string> folders_;
    std::vector<std::string> names_;
    std::function<void(std::size_t)> changed_;
    InotifyChannel channel_;
    // By file: the watches of the folders on its way from the root, its
    // own folder's last once it is there.
    std::vector<std::vector<int>> ways_;
    std::vector<bool> armed_;                      // by file: its own folder is watched
    std::vector<std::vector<std::string>> parts_;  // by file: its folder's path, part by part from the root
    std::thread thread_;
};

}  // namespace gaugeview
