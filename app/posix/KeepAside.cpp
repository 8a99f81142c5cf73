#include "app/posix/KeepAside.h"

#include "app/posix/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovra::files
{

namespace
{
    /** The copy itself, with both files open; false at the first thing that goes wrong. */
    bool copyBetween (int from, int to)
    {
        char buffer[65536];
        off_t total = 0;

        for (;;)
        {
            const auto got = ::read (from, buffer, sizeof (buffer));

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
                return false;

            if (got == 0)
                break;

            if (writeAll (to, buffer, (size_t) got) != 0)
                return false;

            total += got;
        }

        // Some file systems take the bytes and find out only on the flush that there is no room for
        // them; a write that took nothing shows in the copy's size.
        struct stat original {}, copied {};

        return ::fstat (from, &original) == 0 && ::fsync (to) == 0 && ::fstat (to, &copied) == 0
            && original.st_size == total && copied.st_size == total;
    }
}

bool copyWhole (const juce::File& original, const juce::File& copy)
{
    const Descriptor from { ::open (original.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC) };

    if (! from.isValid())
        return false;

    const auto path = copy.getFullPathName().toRawUTF8();
    Descriptor to { ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) };

    if (! to.isValid())
        return false;

    auto copied = copyBetween (from.get(), to.get());

    // close() may be where a network file system reports the failed write.
    copied = to.close() == 0 && copied;

    if (! copied)
        ::unlink (path);

    return copied;
}

bool keepAside (const juce::File& original, const juce::File& copy)
{
    // link(2) neither follows nor replaces anything at the new name.
    if (::link (original.getFullPathName().toRawUTF8(), copy.getFullPathName().toRawUTF8()) == 0)
        return true;

    // A name that is taken is not ours to fill; other failures (a file system without hard links, a
    // file of another user's under protected_hardlinks) leave the copy to do.
    return errno != EEXIST && copyWhole (original, copy);
}

} // namespace ovra::files
