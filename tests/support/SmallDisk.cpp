/*
 * Mounts a size-limited tmpfs in a temporary folder, fills it until writes are refused, and
 * supplies file bytes for settings tests.
 */
#include "tests/support/SmallDisk.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace ovra::test
{

SmallDisk::SmallDisk (const char* size)
{
    // Mounting is tried only once the folder exists; on any failure mounted stays false, so the
    // destructor unmounts nothing.
    if (mountPoint.createDirectory()
        && ::mount ("tmpfs", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV,
                    (juce::String ("size=") + size + ",mode=0755").toRawUTF8()) == 0)
        mounted = true;
}

SmallDisk::~SmallDisk()
{
    if (mounted)
        ::umount2 (mountPoint.getFullPathName().toRawUTF8(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    const auto fd = ::open ((*this / "filler").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char> block (4096, 'f');

    // Writes whole chunks until one falls short, then halves the size (4096, 2048, down to 1), so
    // the last free bytes fill too.
    for (auto chunk = block.size(); fd >= 0 && chunk > 0; chunk /= 2)
        while (::write (fd, block.data(), chunk) == (ssize_t) chunk) {}

    // Read before close, which could otherwise overwrite errno.
    const auto full = errno == ENOSPC;

    if (fd >= 0)
        ::close (fd);

    return full;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

juce::MemoryBlock unreadableSettings()
{
    juce::MemoryBlock block (20000);

    for (size_t i = 0; i < block.getSize(); ++i)
        block[i] = (char) ("garbage \x01\x02 not XML "[i % 20]);

    return block;
}

} // namespace ovra::test
