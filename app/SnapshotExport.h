#pragma once

#include <juce_data_structures/juce_data_structures.h>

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
    begins with "~" is a file in the working directory. A relative path in a working directory whose
    name is not UTF-8 text, or "~/..." without a home folder, is refused like an empty path.
    The settings object is made from `settingsOptions` by ovra::stored::open, the same file a normal
    start uses: the skin is set through it for each image, and the value "skin" held before is stored
    back at the end as the integer it was (ovra::stored::skinText), or as "1" when it was missing.

    Each file replaces an existing one only once it is complete (writePng). Standard output gets the
    full path of each file that was written, one a line, after the file is in place; for each file
    that was not, standard error gets one line with its path and the reason, and the other file is
    still tried. An empty path, one that names a folder, or one that cannot be resolved writes nothing,
    leaves the settings alone and says why on standard error.

    Returns the exit code for the process: 0 when both files were written and their paths printed,
    1 otherwise.
*/
int run (const juce::String& pathText, const juce::PropertiesFile::Options& settingsOptions);

} // namespace ovra::snapshot
