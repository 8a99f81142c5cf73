/*
 * Fills each closed descriptor among 0 to 2 with /dev/null, in ascending order, and remembers a
 * closed standard output so that printLine refuses every line afterwards.
 */
#include "app/StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace ovra::streams
{

namespace
{
    bool outputClosed = false;

    bool isClosed (int fd)
    {
        // Only EBADF means the number is not open; any other failure counts as open and is left
        // alone.
        return ::fcntl (fd, F_GETFD) == -1 && errno == EBADF;
    }
}

void secure()
{
    for (int fd = 0; fd <= 2; ++fd)
    {
        if (! isClosed (fd))
            continue;

        if (fd == STDOUT_FILENO)
            outputClosed = true;

        // The lowest free number is this one, since the ones below are open by now.
        const auto opened = ::open ("/dev/null", O_RDWR);

        // If /dev/null already landed on fd, it stays there; otherwise it is copied onto fd and
        // its spare descriptor closed.
        if (opened >= 0 && opened != fd)
        {
            ::dup2 (opened, fd);
            ::close (opened);
        }
    }
}

bool outputWasClosed()
{
    return outputClosed;
}

bool printLine (const juce::String& line)
{
    return ! outputClosed
        && std::fputs ((line + "\n").toRawUTF8(), stdout) != EOF
        && std::fflush (stdout) != EOF;
}

} // namespace ovra::streams
