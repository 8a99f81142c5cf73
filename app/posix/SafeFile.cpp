#include "app/posix/SafeFile.h"

#include "app/posix/Descriptor.h"
#include "app/posix/GuardedTemporaryFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ovra::files
{

namespace
{
    juce::Result failure (int errorNumber)
    {
        return juce::Result::fail (std::strerror (errorNumber));
    }

    /** The mode that the framework gives a file it creates, 0644, less the umask: the images and the
        settings keep the mode they had when the framework wrote them. mkstemp makes its file 0600.
    */
    mode_t newFileMode()
    {
        // The umask can only be read by setting it; the program writes its files on one thread.
        const auto mask = ::umask (0);
        ::umask (mask);
        return 0644 & ~mask;
    }

    const char* kindOf (mode_t mode)
    {
        if (S_ISDIR (mode))     return "a folder";
        if (S_ISCHR (mode))     return "a character device";
        if (S_ISBLK (mode))     return "a block device";
        if (S_ISFIFO (mode))    return "a FIFO";
        if (S_ISSOCK (mode))    return "a socket";
        return "not a regular file";
    }
}

juce::String whyNotReplaceable (const juce::File& target)
{
    const auto path = target.getFullPathName();
    struct stat here {};

    // Nothing there yet, or nothing that can be looked at: the write itself says what is wrong.
    if (::lstat (path.toRawUTF8(), &here) != 0 || S_ISREG (here.st_mode))
        return {};

    if (! S_ISLNK (here.st_mode))
        return juce::String ("it is ") + kindOf (here.st_mode) + ", not a regular file; it was left alone";

    // A link that leads nowhere is replaced as one that leads to a file is: nothing is lost there.
    struct stat led {};

    if (::stat (path.toRawUTF8(), &led) != 0 || S_ISREG (led.st_mode))
        return {};

    return juce::String ("it is a link to ") + kindOf (led.st_mode) + ", not to a regular file; it was left alone";
}

juce::Result replaceWithBytes (const juce::File& target, const void* data, size_t size)
{
    if (const auto why = whyNotReplaceable (target); why.isNotEmpty())
        return juce::Result::fail (why);

    // Removed when it goes out of scope, or by a signal that ends the process, unless it has been
    // renamed over the target by then.
    signals::GuardedTemporaryFile temporary (target.getParentDirectory());

    if (temporary.descriptor() < 0)
        return failure (temporary.error());

    const auto fd = temporary.descriptor();

    if (::fchmod (fd, newFileMode()) != 0)
        return failure (errno);

    if (const auto error = writeAll (fd, data, size))
        return failure (error);

    // On the disk before it takes the target's name, so that a crash cannot leave an empty file there.
    if (::fsync (fd) != 0)
        return failure (errno);

    // The size on disk is the proof that every byte arrived.
    struct stat written {};

    if (::fstat (fd, &written) != 0)
        return failure (errno);

    if (written.st_size != (off_t) size)
        return juce::Result::fail ("only part of the data reached the disk");

    if (const auto error = temporary.close())
        return failure (error);

    // rename(2) swaps the new file in at once; the framework's own move deletes the target first.
    if (const auto error = temporary.renameOver (target))
        return failure (error);

    return juce::Result::ok();
}

} // namespace ovra::files
