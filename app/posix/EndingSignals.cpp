/*
 * Records once which ending signals start with SIG_IGN, so later queries report the start state
 * despite handlers set since. Before that record exists, ignoredAtStart asks sigaction about the
 * present handling.
 */
#include "app/posix/EndingSignals.h"

namespace ovra::signals
{

namespace
{
    bool noted = false;
    sigset_t ignored;

    bool isIgnoredNow (int signalNumber)
    {
        struct sigaction current {};
        // A failed query counts as not ignored.
        return ::sigaction (signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    }
}

void noteIgnoredAtStart()
{
    sigemptyset (&ignored);

    for (const auto signalNumber : ending)
        if (isIgnoredNow (signalNumber))
            sigaddset (&ignored, signalNumber);

    noted = true;
}

bool ignoredAtStart (int signalNumber)
{
    return noted ? sigismember (&ignored, signalNumber) == 1
                 : isIgnoredNow (signalNumber);
}

} // namespace ovra::signals
