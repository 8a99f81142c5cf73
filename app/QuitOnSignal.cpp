/*
 * Connects QuitRequests' descriptor to the message loop, so that each request read there becomes
 * one call of the callback, until the destructor unregisters it.
 */
#include "app/QuitOnSignal.h"

#include <juce_events/juce_events.h>

namespace ovra::signals
{

QuitOnSignal::QuitOnSignal (std::function<void()> onQuitRequested)
    : onQuit (std::move (onQuitRequested))
{
    // With no descriptor there is nothing to watch, and the callback is never called.
    if (requests.descriptor() < 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (requests.descriptor(), [this] (int)
    {
        requests.take();

        if (onQuit != nullptr)
            onQuit();
    });
}

QuitOnSignal::~QuitOnSignal()
{
    // Before the descriptor closes with `requests`.
    if (requests.descriptor() >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (requests.descriptor());
}

} // namespace ovra::signals
