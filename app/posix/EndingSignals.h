#pragma once

#include <csignal>

/** The signals with which a session ends a program, and which of them this process was started to
    ignore.
*/
namespace ovra::signals
{

/** A logout or a plain `kill` (SIGTERM), a closed terminal (SIGHUP) and Ctrl-C (SIGINT). */
constexpr int ending[] { SIGTERM, SIGHUP, SIGINT };

/** Notes which of the ending signals the process was started with ignored: nohup ignores SIGHUP, and
    a shell without job control ignores SIGINT for a program that it starts in the background.

    Called first thing in main, before the framework starts: the framework sets a SIGINT handler of
    its own as it starts, over an ignored SIGINT too, after which nobody could tell any more.
*/
void noteIgnoredAtStart();

/** Whether this signal was ignored when the process started, as noted by noteIgnoredAtStart(); when
    nothing was noted (in a test program, say), whether it is ignored now.
*/
bool ignoredAtStart (int signalNumber);

} // namespace ovra::signals
