// The processes this program starts for modules, and the ones their
// modules start. Where the system allows it, a module process keeps what
// it starts in a PID namespace that ends with it (helper_namespace.h).
// Everywhere, each module process leads a process group of its own, so
// that its helpers end with it; this program is a subreaper, so that a
// helper that leaves the group (setsid, a double fork) comes back to it as
// a child once the module process has gone, and is ended too. A child of
// ours that is neither a module process nor another child that its
// starter waits for is such a stray. The processes this program adopts are
// reaped as they end, by a thread of its own that never takes the end of a
// child its starter waits for, nor of one in this program's own process
// group (what popen, system or a plain fork starts).
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <functional>

namespace gaugeview {

// The signals that end this program by default and that it can catch: it
// ends its module processes first.
inline constexpr int programStopSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1,
                                             SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ};

// Starts a module process through `start` (which returns its id, or -1
// with errno set) while no stray is swept, so that a new process is never
// taken for one; makes this program a subreaper first.
pid_t startModuleProcess(const std::function<pid_t()>& start);

// Ends a module process, every process of its group, and every stray: they
// are killed and reaped. `status`, if given, receives the module process's
// wait status.
void endModuleProcess(pid_t process, int* status);

// Starts a child that its caller waits for itself by its id (waitpid), as
// a program of Wine's or a build, in this program's group or in one of its
// own: `start` returns its id, or -1 with errno set. Neither a sweep nor
// the reaping of adopted processes takes it until ownChildReaped() says
// its caller has waited for it.
pid_t startOwnChild(const std::function<pid_t()>& start);
void ownChildReaped(pid_t process);

// For a handler of a signal that ends this program: kills every module
// process's group at once (async-signal-safe; nothing is reaped).
void killModuleGroups();

}  // namespace gaugeview
