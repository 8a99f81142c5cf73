/*
 * Ignores SIGPIPE and gives SIGINT its default back, or ignores it again if the process started
 * with it ignored, through sigaction with an empty mask.
 */
#include "app/posix/CommandLineSignals.h"

#include "app/posix/EndingSignals.h"

#include <csignal>

namespace ovra::signals
{

namespace
{
    void handle (int signalNumber, void (*handler) (int))
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset (&action.sa_mask);
        ::sigaction (signalNumber, &action, nullptr);
    }
}

void forCommandLine()
{
    handle (SIGPIPE, SIG_IGN);
    handle (SIGINT, ignoredAtStart (SIGINT) ? SIG_IGN : SIG_DFL);
}

} // namespace ovra::signals
