/*
 * Checks that runMessageLoopUntil delivers callAsync messages and timer ticks while it waits,
 * returns true once the condition holds, and returns false when its time runs out.
 */
#include "tests/support/MessageLoop.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

TEST (MessageLoop, DeliversAsynchronousCallsAndTimersWithinItsTime)
{
    bool called = false;
    juce::MessageManager::callAsync ([&called] { called = true; });
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&called] { return called; }, 2000));

    int ticks = 0;
    struct Counter : juce::Timer { int& n; explicit Counter (int& c) : n (c) {} void timerCallback() override { ++n; } } timer (ticks);
    timer.startTimer (20);

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&ticks] { return ticks >= 3; }, 2000));
    // Three ticks 20 ms apart take at least 40 ms from the start.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 40u);

    EXPECT_FALSE (ovra::test::runMessageLoopUntil ([] { return false; }, 30));
}
