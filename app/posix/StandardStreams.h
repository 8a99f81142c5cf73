#pragma once

#include <juce_core/juce_core.h>

/** The process's standard streams, made safe before the framework starts.

    A program started with descriptor 0, 1 or 2 closed hands that number to the first file it opens:
    the framework's message-queue socket pair, say, which would then receive the status report, and a
    window that printed its check line there would spin on what it reads back. So every closed one of
    the three is opened on /dev/null first, and whether standard output was closed is remembered: a
    command-line mode whose output goes nowhere must not report success.
*/
namespace ovra::streams
{

/** Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Call it first thing in main().

    False when one of them is closed and /dev/null cannot be opened (a chroot or a sandbox without
    it): that number stays free for the first file the framework opens, so the program must not go on.
*/
bool secure();

/** True when standard output was closed when secure() ran. */
bool outputWasClosed();

/** True when standard error is open, so that a complaint has somewhere to go. */
bool errorsAreOpen();

/** Writes the text to standard output in one write where the system takes it whole (a pipe takes up
    to 4 KiB at once), going on after a short write; false when that failed (a full disk, a reader
    that has gone: EPIPE, once SIGPIPE is ignored) or when standard output was closed at start.
    It bypasses stdio, so nothing is left in a buffer.
*/
bool print (const juce::String& text);

/** print() of the line and a line feed. */
bool printLine (const juce::String& line);

} // namespace ovra::streams
