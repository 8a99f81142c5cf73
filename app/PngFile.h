#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

/** Writes an image to a file as PNG data, replacing what was there only once the new data is complete
    and only where a regular file may be replaced: ovra::files::replaceWithBytes says how, and what it
    refuses (a folder, a device, a FIFO, a socket, or a link to one). The result's error message says
    why the file could not be written, in words fit to show after its path.
*/
juce::Result writePng (const juce::Image& image, const juce::File& target);

} // namespace ovra
