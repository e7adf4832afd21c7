// Watches the module files the bench serves: when one is replaced or
// rewritten (a build writes it, often in several steps: the linker, then a
// tool that adds a section by writing a copy and renaming it over), it waits
// until the file has been quiet for a moment and then says which changed.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

    std::vector<std::string> folders_;
    std::vector<std::string> names_;
    std::function<void(std::size_t)> changed_;
    int inotify_ = -1;
    int stop_[2] = {-1, -1};
    std::vector<int> watches_;  // by file
    std::thread thread_;
};

}  // namespace gaugeview
