// An inotify instance a watcher's thread waits on, and the way another
// thread stops that wait: what the bench's file and source watchers share.
#pragma once

#include <sys/inotify.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace gaugeview {

class InotifyChannel {
public:
    // Throws std::runtime_error "cannot watch WHAT: why".
    explicit InotifyChannel(const std::string& what);
    ~InotifyChannel();
    InotifyChannel(const InotifyChannel&) = delete;
    InotifyChannel& operator=(const InotifyChannel&) = delete;

    // For inotify_add_watch and inotify_rm_watch.
    int descriptor() const { return inotify_; }
    // Waits for events until `due` (none: for as long as it takes) and hands
    // each to `each`; false once stop() was called or the wait failed.
    bool wait(std::optional<std::chrono::steady_clock::time_point> due,
              const std::function<void(const inotify_event&)>& each);
    // From any thread: the waiting thread's next wait returns false.
    void stop();

private:
    int inotify_ = -1;
    int stop_[2] = {-1, -1};
};

}  // namespace gaugeview
