#pragma once

#include <juce_core/juce_core.h>

/** Keeping a file's bytes under another name before the file is replaced, with the proof that they
    are all there.

    The framework's copy reports success without checking its last write: on a full disk it makes an
    empty file and says it has copied. A file that is about to be written over must not rely on that.
*/
namespace ovra::files
{

/** Keeps `original`'s bytes at `copy`, which must not exist: a second name for the same file (a hard
    link) where the file system allows it, which needs no free space; otherwise copyWhole(). True only
    when `copy` then holds every byte. Never follows a link at `copy` and never replaces anything there.
*/
bool keepAside (const juce::File& original, const juce::File& copy);

/** Copies `original` to a new file `copy` (made with O_EXCL, so nothing there is followed or replaced),
    writing every byte, comparing the sizes and flushing the copy to the disk. True only when all of
    that succeeded; otherwise no copy is left.
*/
bool copyWhole (const juce::File& original, const juce::File& copy);

} // namespace ovra::files
