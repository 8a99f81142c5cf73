#include "app/PngFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ovra
{

juce::Result writePng (const juce::Image& image, const juce::File& target)
{
    if (target.isDirectory())
        return juce::Result::fail ("it is a folder");

    // Encoded in memory first: the framework's PNG writer does not look at what the stream did with
    // its bytes, so a disk that refuses them would otherwise go unnoticed.
    juce::MemoryOutputStream encoded;

    if (! juce::PNGImageFormat().writeImageToStream (image, encoded))
        return juce::Result::fail ("the image could not be encoded as PNG");

    // Deleted when it goes out of scope unless it has been renamed over the target by then.
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream stream (temporary.getFile());

        if (stream.failedToOpen())
            return stream.getStatus();

        stream.write (encoded.getData(), encoded.getDataSize());
        stream.flush();

        if (stream.getStatus().failed())
            return stream.getStatus();
    }

    // A short write is not an error to the stream, so the size on disk is the proof.
    if (temporary.getFile().getSize() != (juce::int64) encoded.getDataSize())
        return juce::Result::fail ("only part of the image reached the disk");

    // rename(2) swaps the new file in at once; the framework's own move deletes the target first.
    if (std::rename (temporary.getFile().getFullPathName().toRawUTF8(),
                     target.getFullPathName().toRawUTF8()) != 0)
        return juce::Result::fail (std::strerror (errno));

    return juce::Result::ok();
}

} // namespace ovra
