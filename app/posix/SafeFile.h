#pragma once

#include "app/posix/FileRights.h"

#include <juce_core/juce_core.h>

#include <cstddef>

/** Writing a file so that a reader never meets it half written, and only over what is a file.

    Part of the POSIX layer: it speaks in paths and bytes and depends on juce_core alone.
*/
namespace ovra::files
{

/** Writes the bytes to `target`, replacing what was there only once the new data is complete.

    Refused without touching anything when whyNotReplaceable() (Replaceable.h) objects. Otherwise the
    bytes go to a hidden temporary file beside the target with a short name of its own (so any name that
    fits the file system can be written), are flushed to the disk and checked to be there in full; only
    then is the file renamed over the target, in one step on the same file system. So a reader sees
    either the old file or the complete new one, and a write that fails leaves an existing file as it
    was. No temporary file is left behind either way, nor when SIGINT, SIGTERM or SIGHUP end the process
    meanwhile (GuardedTemporaryFile).

    A file that replaces another (the regular file there, or the one a link there leads to) takes its
    rights (takeRightsOf()): a user's 0600 image stays private. A file that replaces none has
    newFileMode (rights).

    `target` must be the path as the system finds it (its folder's real path, then its name): it is
    used as it stands. The result's error message says why the file could not be written, in words fit
    to show after its path.
*/
juce::Result replaceWithBytes (const juce::File& target, const void* data, size_t size, Rights rights = Rights::plain);

} // namespace ovra::files
