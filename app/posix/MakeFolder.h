#pragma once

#include <juce_core/juce_core.h>

/** Making the one folder that the program's own files go in.

    Part of the POSIX layer: it speaks in paths and depends on juce_core alone.
*/
namespace ovra::files
{

/** Makes `folder`, one folder, in a parent folder that must exist: nothing is made on the way to it.
    The folder made is 0777 less the umask, but always open to its owner (read, write and search), as
    mkdir -p makes the folders on its way, so that a umask such as 0222 cannot leave the program a
    folder that it cannot write. A folder already there (or a link to one) is left as it is.

    Only the folder that this call made is given its owner's rights: whoever may write in the parent
    (the home folder's owner, when root runs the program with a user's home) could put something else
    in its place, a link to a file of root's say, between the making and the change of mode. What
    stands there is changed only if it is a folder of this process's user with no special bit but the
    parent's set-group-ID, and then only by that user's own rights; anything else is left alone, and
    the call fails.

    Fails, saying why in words fit to show after a path, when the parent does not exist or the folder
    cannot be made, when something other than a folder is there, and when the folder made was replaced.
*/
juce::Result makeFolder (const juce::File& folder);

} // namespace ovra::files
