/*
 * secure() puts /dev/null on each closed descriptor from 0 to 2 and records whether 1 was among
 * them; outputWasClosed() reports that, and print() refuses to write when it was.
 */
#include "app/posix/StandardStreams.h"

#include "app/posix/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ovra::streams
{

namespace
{
    bool outputClosed = false;

    bool isClosed (int fd)
    {
        // F_GETFD fails with EBADF only on a number that is not open; any other outcome counts as
        // open.
        return ::fcntl (fd, F_GETFD) == -1 && errno == EBADF;
    }
}

bool secure()
{
    for (int fd = 0; fd <= 2; ++fd)
    {
        if (! isClosed (fd))
            continue;

        if (fd == STDOUT_FILENO)
            outputClosed = true;

        // The lowest free number is this one, since the ones below are open by now.
        const auto opened = ::open ("/dev/null", O_RDWR);

        if (opened < 0)
            return false;

        if (opened != fd)
        {
            ::dup2 (opened, fd);
            ::close (opened);
        }
    }

    return true;
}

bool outputWasClosed()
{
    return outputClosed;
}

bool errorsAreOpen()
{
    return ! isClosed (STDERR_FILENO);
}

bool print (const juce::String& text)
{
    const auto bytes = text.toRawUTF8();
    // Stays false once secure() has found output closed, even though descriptor 1 is /dev/null by
    // then and a write would succeed.
    return ! outputClosed && writeAll (STDOUT_FILENO, bytes, text.getNumBytesAsUTF8()) == 0;
}

bool printLine (const juce::String& line)
{
    return print (line + "\n");
}

} // namespace ovra::streams
