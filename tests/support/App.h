#pragma once

#include "tests/support/Process.h"

namespace ovra::test
{

/** The built application, as the user runs it. */
juce::File applicationFile();

/** Options that start the application with these arguments, with `home` as its home folder and no
    display, so that nothing it does can touch the real user's files or screen.
*/
Process::Options launch (const juce::File& home, const juce::StringArray& arguments);

/** The settings file that the application uses under this home folder. */
juce::File settingsFile (const juce::File& home);

/** The command to put before a program's to run it as uid and gid 65534 (nobody), for whom
    permissions count as they do for a user; empty when that cannot be done here: not root, no
    setpriv, or the application out of that user's reach where it was built.
*/
juce::StringArray asNobody();

/** The same options with the command run through `prefix` (such as asNobody()'s). */
Process::Options runThrough (const juce::StringArray& prefix, Process::Options options);

/** The same options with the test's hooks preloaded into the application (support/ApplicationHooks.cpp),
    armed, and answered, through files in the folder `control`.
*/
Process::Options withHooks (const juce::File& control, Process::Options options);

/** Waits until something is at this path; false when nothing is after the time given. */
bool waitForFile (const juce::File& file, int milliseconds);

/** The names of the temporary files (".vandrel-XXXXXX") that the application's safe writing has left
    in this folder: none, unless it failed to remove one.
*/
juce::StringArray temporaryFilesIn (const juce::File& folder);

/** The permission bits of what is at this path (a link's own, not followed); 0 when nothing is. */
mode_t modeOf (const juce::File& file);

/** The same options with the command run under this umask (octal text, such as "022"). */
Process::Options underUmask (const char* umask, Process::Options options);

} // namespace ovra::test
