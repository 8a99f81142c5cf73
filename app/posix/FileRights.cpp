#include "app/posix/FileRights.h"

#include "app/posix/Descriptor.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ovra::files
{

namespace
{
    constexpr int notNoted = -1;
    std::atomic<int> umaskAtStart { notNoted };

    /** The "Umask:" line of /proc/self/status (Linux 4.7 on), in octal; -1 when it cannot be read. */
    int umaskFromStatus()
    {
        const Descriptor status { ::open ("/proc/self/status", O_RDONLY | O_CLOEXEC) };

        if (! status.isValid())
            return -1;

        // The whole file is about 1.5 KB; the line sits near its top.
        char text[4096];
        size_t length = 0;

        while (length < sizeof (text) - 1)
        {
            const auto n = ::read (status.get(), text + length, sizeof (text) - 1 - length);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                break;

            length += (size_t) n;
        }

        text[length] = '\0';
        const auto* line = std::strstr (text, "\nUmask:");

        if (line == nullptr)
            return -1;

        char* end = nullptr;
        const auto mask = std::strtol (line + 7, &end, 8);
        return end != line + 7 && mask >= 0 && mask <= 0777 ? (int) mask : -1;
    }
}

mode_t currentUmask()
{
    if (const auto mask = umaskFromStatus(); mask >= 0)
        return (mode_t) mask;

    const auto noted = umaskAtStart.load();
    return noted != notNoted ? (mode_t) noted : (mode_t) 077;
}

void noteUmaskAtStart()
{
    const auto mask = ::umask (0);
    ::umask (mask);
    umaskAtStart = (int) mask;
}

mode_t newFileMode (Rights rights)
{
    // The framework's 0644 less the umask (mkstemp makes its file 0600).
    const auto mode = (mode_t) (0644 & ~currentUmask());
    return rights == Rights::readBack ? (mode_t) (mode | 0600) : mode;
}

int takeRightsOf (int fd, const struct stat& replaced, Rights rights)
{
    // Before the mode: a change of owner may clear bits of it.
    if ((replaced.st_uid != ::geteuid() || replaced.st_gid != ::getegid())
        && ::fchown (fd, replaced.st_uid, replaced.st_gid) != 0)
        ::fchown (fd, (uid_t) -1, replaced.st_gid);

    // A settings file of mode 0000 or 0200 would come back unreadable at every start, to be kept aside
    // as unreadable and replaced by another that cannot be read either.
    const auto mode = (mode_t) (replaced.st_mode & 0777) | (rights == Rights::readBack ? S_IRUSR : 0);
    return ::fchmod (fd, mode) == 0 ? 0 : errno;
}

} // namespace ovra::files
