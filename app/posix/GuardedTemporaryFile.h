#pragma once

#include "app/posix/Descriptor.h"

#include <juce_core/juce_core.h>

#include <string>

namespace ovra::signals
{

/** A new temporary file that the process leaves behind neither when it fails nor when one of the
    signals that end a session (SIGINT, SIGTERM, SIGHUP: see ending) ends it.

    It is made with mkstemp in the folder given, with a short hidden name (".vandrel-" and six
    characters), so that it fits in any folder where the final name fits: created only where nothing
    is (no link followed), for this user only (0600), its descriptor closed on exec.

    From just before the file is made until it is renamed or this object goes, those signals (but the
    ones the process was started to ignore) go to a handler, for whichever thread of the process takes
    them (in a window, the framework's timer thread may). The handler removes the file, sets the
    signal's default back and raises it again: the process ends by that signal as it would have, only
    without the file. However many of them come, at once on several threads or one after the other on
    one, the process ends only once the file is gone: the first handler removes it and every other one
    waits for that, and on one thread the others wait until the handler that runs has ended the process.
    A signal that comes while the file is being made, its name not yet known, is left to the thread that
    makes it, which removes the file and ends the process by that signal (the first, when more come) as
    soon as it has the name. And once a handler has taken the file over, the thread that made it goes
    no further than the end of its rename, or of this object, until the process has ended.

    A handler found in place that runs only once (SA_RESETHAND, as QuitRequests' request to quit)
    still gets the first signal of its kind and ends nothing; a second one, which would have met the
    default, removes the file and ends the process. Given back, such a handler that has run is the
    default, as it would have been without the file.
    The handler calls only what is safe in a signal handler (unlink, nanosleep, sigaction,
    pthread_sigmask, raise), on the path kept in a static buffer.

    One at a time, used on one thread.
*/
class GuardedTemporaryFile
{
public:
    /** Makes the file; descriptor() says whether that worked. */
    explicit GuardedTemporaryFile (const juce::File& folder);

    /** Closes the file and removes it unless it has been renamed, and gives the signals back the
        handling they had before.
    */
    ~GuardedTemporaryFile();

    /** The open file, or -1 when it could not be made (error() says why). */
    int descriptor() const              { return file.get(); }

    /** The errno of the failure to make the file; 0 when it was made. */
    int error() const                   { return failure; }

    const std::string& path() const     { return filePath; }

    /** Closes the descriptor: 0, or the errno of close, which can report a write that failed late. */
    int close();

    /** Renames the file over `target` in one step: 0 when done, after which it is no longer this
        object's to remove; else the errno, and the file stays this object's.
    */
    int renameOver (const juce::File& target);

private:
    void release();

    std::string filePath;
    Descriptor file;
    int failure = 0;
    bool guarded = false;

    JUCE_DECLARE_NON_COPYABLE (GuardedTemporaryFile)
};

} // namespace ovra::signals
