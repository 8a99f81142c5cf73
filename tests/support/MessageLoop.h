#pragma once

#include <functional>

namespace ovra::test
{

/** Runs the framework's message loop on this (the message) thread until the condition holds or the
    time is up, and says whether the condition held. Timers, asynchronous calls and repaints are
    delivered meanwhile, as in the running application.
*/
bool runMessageLoopUntil (const std::function<bool()>& condition, int milliseconds);

/** Runs the message loop for this long. */
void runMessageLoop (int milliseconds);

} // namespace ovra::test
