#pragma once

#include <juce_core/juce_core.h>

/** Replacing a file's whole content in one step, so that a reader, a crash or an ending signal finds
    either the old content or the complete new one, and a write that fails is told.
*/
namespace ovra::files
{

/** Writes `size` bytes from `data` to a hidden temporary file beside `target` (GuardedTemporaryFile:
    removed when anything fails, and when SIGINT, SIGTERM or SIGHUP end the process meanwhile),
    flushes it to the disk, checks that every byte is there, and only then renames it over `target`.
    The new file has the mode that the framework gives a file it creates: 0644 less the umask.

    The folder must exist. Returns ok, or a failure whose message says why in words fit to show after
    the target's path ("Permission denied", "No space left on device", ...). On failure `target` is
    as it was. Reads the umask by setting it: call it from one thread at a time.
*/
juce::Result replace (const juce::File& target, const void* data, size_t size);

} // namespace ovra::files
