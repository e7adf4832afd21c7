// gaugeview_module: the module server for a native .so, the same server as
// the Windows build's gaugeview_module.exe, started by gaugeview and the
// bench. Its call trace lies in memory the tool shares with it, passed as
// descriptor 3. It links no drawing library: it describes, the tool draws.
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "helper_namespace.h"
#include "host/loaded_module/call_trace.h"
#include "module_server.h"

#if defined(__SANITIZE_ADDRESS__)
#define GAUGEVIEW_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAUGEVIEW_LEAK_CHECKED 1
#endif
#endif

namespace {

constexpr int traceFd = 3;

#ifdef GAUGEVIEW_LEAK_CHECKED
// LeakSanitizer's look at the end stops this process's threads from a
// process it starts, which the namespace would hold and which would never
// see them: with a namespace, the server ends as it would have, unlooked at.
void endWithoutLeakCheck(int status, void*) { _exit(status); }
#endif

host::CallTrace* sharedTrace() {
    static host::CallTrace own;
    void* page = mmap(nullptr, sizeof(host::CallTrace), PROT_READ | PROT_WRITE, MAP_SHARED, traceFd, 0);
    close(traceFd);
    return page == MAP_FAILED ? &own : static_cast<host::CallTrace*>(page);
}

}  // namespace

int main() {
    // The tool ends this process; it goes with the tool, even one killed,
    // and leaves Ctrl-C in the terminal to the tool. A crash is the
    // signal's to tell: the tool sees it, and where, in the trace.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1) return 0;
    // The processes the module starts end with this one, even those that
    // leave its group and fork on faster than the tool sweeps.
    if (gaugeview::keepHelpersInOwnNamespace()) {
#ifdef GAUGEVIEW_LEAK_CHECKED
        on_exit(endWithoutLeakCheck, nullptr);
#endif
    }
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    host::CallTrace* trace = sharedTrace();
    gaugeview::server::ServerChannel channel;
    return gaugeview::server::serveModule(channel, *trace);
}
