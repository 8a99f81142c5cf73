#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <functional>
#include <vector>

namespace ovra::signals
{

/** Turns the signals that end a session (SIGTERM, SIGHUP, SIGINT: see ending) into a request to quit
    on the message thread, so that the application ends as when its window is closed: settings saved,
    hand-over socket and lock released, exit code 0. Otherwise SIGTERM and SIGHUP would end the process
    on the spot, and a choice still waiting for the settings' save delay would be lost.

    The handler does only what is safe in a signal handler: it writes to an eventfd, which the message
    loop watches (juce::LinuxEventLoop). The message thread then reads it and calls `onQuitRequested`.
    Each handler gives way to the signal's default as it runs, so that a second signal of the same
    kind, while the application quits or if it is stuck, ends the process the default way. A signal
    that the process was started to ignore (ignoredAtStart) stays ignored, SIGINT included, over which
    the framework sets a handler of its own.

    The application owns one for a window start. Create and destroy it on the message thread while
    the message loop exists; only one at a time. Its destructor gives each signal whose handler has
    not run the handling it had before.
*/
class QuitOnSignal
{
public:
    explicit QuitOnSignal (std::function<void()> onQuitRequested);
    ~QuitOnSignal();

    /** True when a signal has come whose request has not reached `onQuitRequested` yet: the message
        loop may still have other work queued before it.
    */
    bool hasRequestWaiting() const;

private:
    struct Taken
    {
        int signalNumber;
        struct sigaction set, before;
    };

    void take (int signalNumber);
    void quitRequested();

    std::function<void()> onQuit;
    std::vector<Taken> taken;
    int eventFd = -1;

    JUCE_DECLARE_NON_COPYABLE (QuitOnSignal)
};

} // namespace ovra::signals
