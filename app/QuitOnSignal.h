#pragma once

#include "app/posix/QuitRequests.h"

#include <functional>

namespace ovra::signals
{

/** A window start's end on the signals that end a session: each request that QuitRequests takes wakes
    the message loop (juce::LinuxEventLoop watches its descriptor), is read on the message thread and
    becomes a call of `onQuitRequested`. So the application ends as when its window is closed: settings
    saved, hand-over socket and lock released.

    The application owns one for a window start. Create and destroy it on the message thread while the
    message loop exists; only one at a time.
*/
class QuitOnSignal
{
public:
    explicit QuitOnSignal (std::function<void()> onQuitRequested);
    ~QuitOnSignal();

    /** True when a signal has come whose request has not reached `onQuitRequested` yet: the message
        loop may still have other work queued before it.
    */
    bool hasRequestWaiting() const      { return requests.hasRequestWaiting(); }

private:
    QuitRequests requests;
    std::function<void()> onQuit;

    JUCE_DECLARE_NON_COPYABLE (QuitOnSignal)
};

} // namespace ovra::signals
