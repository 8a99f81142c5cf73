#pragma once

#include <juce_core/juce_core.h>

namespace ovra::snapshot
{

/** The "--snapshot" mode: renders the main component, as the window would show it at this moment, at
    twice its logical size, into two PNG files whatever their names' extensions: the SPACE skin into
    the file at `pathText`, the OVRA skin into the file beside it named after the first one's name
    without its last extension, followed by "-ovra.png" ("shots/v.1.png" gives "shots/v.1-ovra.png").
    Called once by the application object, before the message loop runs; it opens no window and talks
    to no display, whatever DISPLAY says.

    `pathText` is resolved against the working directory; "/" at its start makes it absolute, and so
    do "~" alone and "~/" at its start, for the home folder (ovra::home::folder()). Any other name that
    begins with "~" is a file in the working directory. The path is then resolved as the system
    resolves it, not as text: its folder part through realpath (so "latest/../v.png" is in the folder
    above the one that the link "latest" leads to), then its last name as it stands; the printed paths
    are those real ones. A relative path in a working directory whose name is not UTF-8 text, "~/..."
    without a home folder, a folder whose real path is not UTF-8 text, a path that names a folder or
    ends in "/", and an empty path are refused whole: one line on standard error, nothing written.

    The export stores nothing: the skin it sets for each image lives in settings of its own, in memory,
    and the settings file is neither read nor written.

    Each file replaces an existing one only once it is complete, and only where a regular file (or a
    link to one) is or nothing is (writePng). Standard output gets the full path of each file that was
    written, one a line, after the file is in place; for each file that was not, standard error gets
    one line with its path and the reason, and the other file is still tried. A write to standard
    output that fails (a full disk, a reader that has gone) is such a failure and ends nothing.

    Returns the exit code for the process: 0 when both files were written and their paths printed,
    1 otherwise.
*/
int run (const juce::String& pathText);

} // namespace ovra::snapshot
