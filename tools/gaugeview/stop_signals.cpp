/*
 * Notes a stop signal, kills the module groups from the handler, and later lets the program die by
 * that same signal. The constructor saves the earlier actions and the destructor puts them back.
 */
#include "stop_signals.h"

#include <unistd.h>

#include <csignal>

namespace gaugeview {
namespace {

volatile sig_atomic_t stopSignal = 0;

void onStopSignal(int signal) {
    stopSignal = signal;
    killModuleGroups();
}

}  // namespace

StopSignals::StopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(programStopSignals); ++i)
        sigaction(programStopSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < std::size(programStopSignals); ++i)
        sigaction(programStopSignals[i], &previous_[i], nullptr);
}

int StopSignals::caught() { return stopSignal; }

void StopSignals::endAsSignalled() {
    const int signal = stopSignal;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // A blocked signal would stay pending, so it is unblocked before raise; _exit covers a signal
    // whose default action does not end the process.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace gaugeview
