#pragma once

#include "tests/support/TempFolder.h"

#include <sys/types.h>

namespace ovra::test
{

/** A named pipe for a program's standard output (Process::Options::standardOutputPath), whose reading
    end the test holds: so it can keep the program waiting on a full pipe at a known point, then let it
    go on, or go away as a reader does (`| head -1`, `| true`).
*/
class OutputPipe
{
public:
    /** Makes the pipe in a folder of its own and opens its reading end, so that the program's opening
        of it for writing does not wait.
    */
    OutputPipe();
    ~OutputPipe();

    bool isReady() const                { return reader >= 0; }
    juce::String path() const           { return fifo.getFullPathName(); }

    /** Fills the pipe to the brim, so that the program's first write waits until drain(). */
    bool fill();

    /** Reads whatever is in the pipe now, the filling included, without waiting. */
    void drain();

    /** Waits up to the time given for something to read, then reads once, as a reader that wants a
        single line does; nothing when nothing came.
    */
    juce::String readOnce (int milliseconds);

    /** Closes the reading end: the program's next write meets a pipe without a reader. */
    void closeReader();

private:
    TempFolder folder;
    juce::File fifo;
    int reader = -1;

    JUCE_DECLARE_NON_COPYABLE (OutputPipe)
};

/** Waits until the process waits in a write to its standard output; false after the time given. */
bool waitUntilWritingOutput (pid_t pid, int milliseconds);

} // namespace ovra::test
