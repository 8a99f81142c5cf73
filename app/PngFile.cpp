#include "app/PngFile.h"

#include "app/posix/Replaceable.h"
#include "app/posix/SafeFile.h"

namespace ovra
{

juce::Result writePng (const juce::Image& image, const juce::File& target)
{
    // Before the encoding, which costs more than the look.
    if (const auto why = files::whyNotReplaceable (target); why.isNotEmpty())
        return juce::Result::fail (why);

    // Encoded in memory first: the framework's PNG writer does not look at what the stream did with
    // its bytes, so a disk that refuses them would otherwise go unnoticed.
    juce::MemoryOutputStream encoded;

    if (! juce::PNGImageFormat().writeImageToStream (image, encoded))
        return juce::Result::fail ("the image could not be encoded as PNG");

    return files::replaceWithBytes (target, encoded.getData(), encoded.getDataSize());
}

} // namespace ovra
