#include "app/KeepAside.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ovra::files
{

namespace
{
    /** Closes a descriptor when it goes. */
    struct Closer
    {
        int fd;
        ~Closer()   { if (fd >= 0) ::close (fd); }
    };

    bool writeAll (int fd, const char* bytes, size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (fd, bytes, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            bytes += written;
            size -= (size_t) written;
        }

        return true;
    }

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

            if (! writeAll (to, buffer, (size_t) got))
                return false;

            total += got;
        }

        // Some file systems take the bytes and find out only on the flush that there is no room for them.
        struct stat original {}, copied {};

        return ::fstat (from, &original) == 0 && ::fsync (to) == 0 && ::fstat (to, &copied) == 0
            && original.st_size == total && copied.st_size == total;
    }
}

bool copyWhole (const juce::File& original, const juce::File& copy)
{
    const Closer from { ::open (original.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC) };

    if (from.fd < 0)
        return false;

    const auto path = copy.getFullPathName().toRawUTF8();
    Closer to { ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) };

    if (to.fd < 0)
        return false;

    auto copied = copyBetween (from.fd, to.fd);

    // close() may be where a network file system reports the failed write.
    copied = ::close (std::exchange (to.fd, -1)) == 0 && copied;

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
