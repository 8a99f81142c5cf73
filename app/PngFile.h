#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

/** Writes an image to a file as PNG data, replacing what was there only once the new data is complete.

    The image is encoded first, then written to a hidden temporary file beside the target with a short
    name of its own (so any name that fits the file system can be written), flushed to the disk and
    checked to be there in full; only then is it renamed over the target, in one step on the same file
    system. So a reader sees either the old file or the complete new one, never a partly written
    image, and a write that fails leaves an existing file as it was. No temporary file is left behind
    either way, nor when SIGINT, SIGTERM or SIGHUP end the process meanwhile (GuardedTemporaryFile).
    The new file has the mode the framework gives a file it creates: 0644 less the umask.

    Fails without touching anything when the target names a folder. The result's error message says
    why the file could not be written, in words fit to show after its path.
*/
juce::Result writePng (const juce::Image& image, const juce::File& target);

} // namespace ovra
