/*
 * Builds a Unix socket address from a file's path when the path fits.
 */
#include "tests/support/SocketAddress.h"

#include <cstring>
#include <sys/socket.h>

namespace ovra::test
{

std::optional<sockaddr_un> socketAddressOf (const juce::File& file)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;

    const auto path = file.getFullPathName();

    // A path of exactly the buffer's size is refused too, leaving room for the terminating zero
    // that strcpy writes.
    if ((size_t) path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
        return std::nullopt;

    std::strcpy (address.sun_path, path.toRawUTF8());
    return address;
}

} // namespace ovra::test
