#include "cli/StopSignals.h"

#include "outputs/StopCleanup.h"

#include <atomic>
#include <csignal>

#include <signal.h>

namespace orbiscribe {

namespace {

std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void onStopSignal(int signalNumber)
{
    int expected = 0;
    if (stopSignal.compare_exchange_strong(expected, signalNumber))
        return;
    // Asked twice: stop now, with the status the signal itself gives, but
    // end POV-Ray and remove the temporary files first.
    cleanUpAfterStopSignal();
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

} // namespace

void installStopSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked read returns with EINTR
    for (const int signalNumber : {SIGINT, SIGTERM})
        ::sigaction(signalNumber, &action, nullptr);
    // A closed terminal stops the run too (POV-Ray runs in a process group
    // of its own and would not hear the hang-up), unless nohup ignores it.
    struct sigaction hangUp {};
    if (::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        ::sigaction(SIGHUP, &action, nullptr);
}

int receivedStopSignal()
{
    return stopSignal.load();
}

} // namespace orbiscribe
