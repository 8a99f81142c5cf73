#include "app/posix/SafeFile.h"

#include "app/posix/Descriptor.h"
#include "app/posix/GuardedTemporaryFile.h"
#include "app/posix/Replaceable.h"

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
}

juce::Result replaceWithBytes (const juce::File& target, const void* data, size_t size, Rights rights)
{
    if (const auto why = whyNotReplaceable (target); why.isNotEmpty())
        return juce::Result::fail (why);

    // The file that this one replaces, if any: the regular file there, or the one a link there leads to.
    struct stat replaced {};
    const auto replacing = ::stat (target.getFullPathName().toRawUTF8(), &replaced) == 0 && S_ISREG (replaced.st_mode);

    // Removed when it goes out of scope, or by a signal that ends the process, unless it has been
    // renamed over the target by then.
    signals::GuardedTemporaryFile temporary (target.getParentDirectory());

    if (temporary.descriptor() < 0)
        return failure (temporary.error());

    const auto fd = temporary.descriptor();

    if (replacing)
    {
        if (const auto error = takeRightsOf (fd, replaced, rights))
            return failure (error);
    }
    else if (::fchmod (fd, newFileMode (rights)) != 0)
    {
        return failure (errno);
    }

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
