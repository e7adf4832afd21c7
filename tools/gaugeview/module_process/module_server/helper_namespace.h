// Every process a module process starts, and every one those start, lives
// in a PID namespace of the module process's own, whose first process is
// ours: it reaps what the helpers leave behind and is killed the moment
// the module process ends, and with it, by the kernel, every process of
// the namespace, however fast a helper forks or wherever it went.
#pragma once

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

}  // namespace gaugeview
