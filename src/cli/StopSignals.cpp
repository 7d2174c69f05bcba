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
}

int receivedStopSignal()
{
    return stopSignal.load();
}

} // namespace orbiscribe
