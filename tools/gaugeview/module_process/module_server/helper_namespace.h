// Every process a module process starts, and every one those start, lives
// in a PID namespace of the module process's own, whose first process is
// ours: it reaps what the helpers leave behind and is killed the moment
// the module process ends, and with it, by the kernel, every process of
// the namespace, however fast a helper forks or wherever it went.
#pragma once

#include <sys/types.h>

namespace gaugeview {

// Called by the module process itself, while it runs one thread and before
// the module's code runs. Makes a user namespace that maps this user's own
// uid and gid (an unprivileged process may make a PID namespace only in a
// user namespace of its own), then the PID namespace, whose first process
// it starts; the capabilities that the user namespace gave are dropped
// before it returns. False, with nothing changed but what the system
// allowed, where the system refuses (user namespaces disabled or limited
// to none, or a seccomp policy that forbids unshare): the module process's
// own group and the tool's sweep are then what ends its helpers.
bool keepHelpersInOwnNamespace();

// The parent that a /proc/PID/stat file names, as the reader's own
// namespace numbers it (getppid() says 0 for a parent outside a PID
// namespace); -1 where it cannot be read. Reads with no stdio and no
// allocation, so that a child just forked may call it.
pid_t parentInStat(const char* statPath);

}  // namespace gaugeview
