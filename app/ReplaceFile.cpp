#include "app/ReplaceFile.h"

#include "app/Descriptor.h"
#include "app/GuardedTemporaryFile.h"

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

    /** 0644 less the umask, as open(2) with O_CREAT and 0644 would make it; mkstemp makes its file 0600. */
    mode_t newFileMode()
    {
        const auto mask = ::umask (0);
        ::umask (mask);
        return 0644 & ~mask;
    }
}

juce::Result replace (const juce::File& target, const void* data, size_t size)
{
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

    // A write that took nothing (a full disk on some file systems) shows only in the size.
    struct stat written {};

    if (::fstat (fd, &written) != 0)
        return failure (errno);

    if (written.st_size != (off_t) size)
        return failure (ENOSPC);

    if (const auto error = temporary.close())
        return failure (error);

    if (const auto error = temporary.renameOver (target))
        return failure (error);

    return juce::Result::ok();
}

} // namespace ovra::files
