#include "app/posix/Replaceable.h"

#include <climits>
#include <linux/magic.h>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace ovra::files
{

namespace
{
    const char* kindOf (mode_t mode)
    {
        if (S_ISDIR (mode))     return "a folder";
        if (S_ISCHR (mode))     return "a character device";
        if (S_ISBLK (mode))     return "a block device";
        if (S_ISFIFO (mode))    return "a FIFO";
        if (S_ISSOCK (mode))    return "a socket";
        return "not a regular file";
    }

    /** The folder part of a path: what comes before its last "/". */
    std::string folderOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');

        if (slash == std::string::npos)
            return ".";

        return slash == 0 ? "/" : path.substr (0, slash);
    }

    /** True when the links that `path` leads through, one after the other, reach one of the links that
        the system keeps in /proc for what a process has open: its descriptors ("/dev/stdout" leads to
        /proc/self/fd/1, "/dev/fd/3" through the link /dev/fd), its working folder, its program. Such a
        link is no file of the user's: what it leads to changes with the process that looks, and a file
        renamed over the link that leads there ("/dev/stdout" itself) would take its place for everyone.
    */
    bool leadsIntoAProcess (std::string path)
    {
        // As many links as the system itself follows before it gives up with ELOOP.
        for (int links = 0; links < 40; ++links)
        {
            struct stat here {};

            if (::lstat (path.c_str(), &here) != 0 || ! S_ISLNK (here.st_mode))
                return false;

            // The folder that holds this link, however the path reaches it (through /dev/fd, say).
            const auto folder = folderOf (path);
            struct statfs fileSystem {};

            if (::statfs (folder.c_str(), &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC)
                return true;

            char target[PATH_MAX];
            const auto length = ::readlink (path.c_str(), target, sizeof (target) - 1);

            if (length <= 0)
                return false;

            const std::string next (target, (size_t) length);
            path = next.front() == '/' ? next : folder + "/" + next;
        }

        return false;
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

    // Whatever the descriptor is open on, a regular file included: the link is the system's.
    if (leadsIntoAProcess (path.toStdString()))
        return "it is a link to what a process has open (through /proc, as /dev/stdout is), not to a regular file; "
               "it was left alone";

    // A link that leads nowhere is replaced as one that leads to a file is: nothing is lost there.
    struct stat led {};

    if (::stat (path.toRawUTF8(), &led) != 0 || S_ISREG (led.st_mode))
        return {};

    return juce::String ("it is a link to ") + kindOf (led.st_mode) + ", not to a regular file; it was left alone";
}

} // namespace ovra::files
