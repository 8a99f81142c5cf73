#include "tests/support/MessageLoop.h"

#include <juce_events/juce_events.h>

namespace juce
{
    // The framework's own step of its message loop: delivers one pending message, or returns at once
    // when there is none. Its public loop that runs for a given time is compiled only where modal
    // loops are allowed, which the application does not need, so the tests drive this step directly.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace ovra::test
{

bool runMessageLoopUntil (const std::function<bool()>& condition, int milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void runMessageLoop (int milliseconds)
{
    runMessageLoopUntil ([] { return false; }, milliseconds);
}

} // namespace ovra::test
