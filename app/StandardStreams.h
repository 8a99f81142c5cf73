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

/** Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Call it first thing in main(). */
void secure();

/** True when standard output was closed when secure() ran. */
bool outputWasClosed();

/** Writes the line and a line feed to standard output and flushes it; false when that failed or when
    standard output was closed at start.
*/
bool printLine (const juce::String& line);

} // namespace ovra::streams
