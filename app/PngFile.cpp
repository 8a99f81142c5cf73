#include "app/PngFile.h"

#include "app/Descriptor.h"
#include "app/GuardedTemporaryFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ovra
{

namespace
{
    juce::Result failure (int errorNumber)
    {
        return juce::Result::fail (std::strerror (errorNumber));
    }

    /** The mode that the framework gives a file it creates, 0644, less the umask: the images keep the
        mode they had when the framework wrote them. mkstemp makes its file 0600.
    */
    mode_t newFileMode()
    {
        // The umask can only be read by setting it; the export writes its files on one thread.
        const auto mask = ::umask (0);
        ::umask (mask);
        return 0644 & ~mask;
    }
}

juce::Result writePng (const juce::Image& image, const juce::File& target)
{
    if (target.isDirectory())
        return juce::Result::fail ("it is a folder");

    // Encoded in memory first: the framework's PNG writer does not look at what the stream did with
    // its bytes, so a disk that refuses them would otherwise go unnoticed.
    juce::MemoryOutputStream encoded;

    if (! juce::PNGImageFormat().writeImageToStream (image, encoded))
        return juce::Result::fail ("the image could not be encoded as PNG");

    // Removed when it goes out of scope, or by a signal that ends the process, unless it has been
    // renamed over the target by then.
    signals::GuardedTemporaryFile temporary (target.getParentDirectory());

    if (temporary.descriptor() < 0)
        return failure (temporary.error());

    const auto fd = temporary.descriptor();

    if (::fchmod (fd, newFileMode()) != 0)
        return failure (errno);

    if (const auto error = writeAll (fd, encoded.getData(), encoded.getDataSize()))
        return failure (error);

    // On the disk before it takes the target's name, so that a crash cannot leave an empty image there.
    if (::fsync (fd) != 0)
        return failure (errno);

    // The size on disk is the proof that every byte arrived.
    struct stat written {};

    if (::fstat (fd, &written) != 0)
        return failure (errno);

    if (written.st_size != (off_t) encoded.getDataSize())
        return juce::Result::fail ("only part of the image reached the disk");

    if (const auto error = temporary.close())
        return failure (error);

    // rename(2) swaps the new file in at once; the framework's own move deletes the target first.
    if (const auto error = temporary.renameOver (target))
        return failure (error);

    return juce::Result::ok();
}

} // namespace ovra
