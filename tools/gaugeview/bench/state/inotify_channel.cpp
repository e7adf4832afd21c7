/*
 * Polls an inotify instance and a pipe together, so a thread waiting for file events can be ended
 * from another. The byte stop() writes is never read out, so the pipe stays readable and later
 * waits return false too, even when events are pending.
 */
#include "inotify_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace gaugeview {

InotifyChannel::InotifyChannel(const std::string& what) {
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) throw std::runtime_error("cannot watch " + what + ": " + std::strerror(errno));
    if (pipe2(stop_, O_CLOEXEC) != 0) {
        // Kept because close may change errno; the destructor does not run for a constructor that
        // throws, so the descriptor is closed here.
        const int error = errno;
        close(inotify_);
        throw std::runtime_error("cannot watch " + what + ": " + std::strerror(error));
    }
}

InotifyChannel::~InotifyChannel() {
    close(stop_[0]);
    close(stop_[1]);
    close(inotify_);
}

void InotifyChannel::stop() {
    const char stop = 1;
    if (write(stop_[1], &stop, 1) < 0) {
    }
}

bool InotifyChannel::wait(std::optional<std::chrono::steady_clock::time_point> due,
                          const std::function<void(const inotify_event&)>& each) {
    // -1 waits without end. The cast drops fractions, hence the added one: 0.4 ms left gives 1,
    // not a 0 that would spin; a time well past gives 0.
    int timeout = -1;
    if (due)
        timeout = static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now())
                       .count() +
                   1));
    pollfd watched[] = {{inotify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    // A signal leaves both revents at zero, so the wait returns true without events.
    if (poll(watched, 2, timeout) < 0 && errno != EINTR) return false;
    if (watched[1].revents != 0) return false;
    if (!(watched[0].revents & POLLIN)) return true;
    alignas(inotify_event) char buffer[16 * 1024];
    const ssize_t got = read(inotify_, buffer, sizeof buffer);
    for (ssize_t at = 0; got > 0 && at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        each(*event);
    }
    return true;
}

}  // namespace gaugeview
