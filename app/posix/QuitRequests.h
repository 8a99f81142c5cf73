#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <vector>

namespace ovra::signals
{

/** Turns the signals that end a session (SIGTERM, SIGHUP, SIGINT: see ending) into a request to quit
    that a message loop can watch: a descriptor that becomes readable when one comes. Otherwise SIGTERM
    and SIGHUP would end the process on the spot, and a choice still waiting for the settings' save
    delay would be lost.

    The handler does only what is safe in a signal handler: it writes to an eventfd. Each handler gives
    way to the signal's default as it runs, so that a second signal of the same kind, while the
    application quits or if it is stuck, ends the process the default way. A signal that the process
    was started to ignore (ignoredAtStart) stays ignored, SIGINT included, over which the framework sets
    a handler of its own.

    Only one at a time. Its destructor gives each signal whose handler has not run the handling it had
    before.
*/
class QuitRequests
{
public:
    QuitRequests();
    ~QuitRequests();

    /** Readable once a request has come, until take() reads it; -1 when no eventfd could be made, in
        which case the signals keep the handling they had.
    */
    int descriptor() const      { return eventFd; }

    /** Reads the requests that have come, so that the descriptor is no longer readable. */
    void take();

    /** True when a request has come that take() has not read yet. */
    bool hasRequestWaiting() const;

private:
    struct Taken
    {
        int signalNumber;
        struct sigaction set, before;
    };

    void takeSignal (int signalNumber);

    std::vector<Taken> taken;
    int eventFd = -1;

    JUCE_DECLARE_NON_COPYABLE (QuitRequests)
};

} // namespace ovra::signals
