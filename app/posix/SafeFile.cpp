#include "app/posix/SafeFile.h"

#include "app/posix/Descriptor.h"
#include "app/posix/GuardedTemporaryFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace ovra::files
{

namespace
{
    juce::Result failure (int errorNumber)
    {
        return juce::Result::fail (std::strerror (errorNumber));
    }

    /** The umask, which can only be read by setting it: the program writes its files on one thread. */
    mode_t currentUmask()
    {
        const auto mask = ::umask (0);
        ::umask (mask);
        return mask;
    }

    /** The mode of a file that replaces none: the one the framework gives a file it creates, 0644, less
        the umask (mkstemp makes its file 0600), and for the owner's own files, read and write for them
        whatever the umask.
    */
    mode_t newFileMode (NewFile newFile)
    {
        const auto mode = (mode_t) (0644 & ~currentUmask());
        return newFile == NewFile::ownerReadsAndWrites ? (mode_t) (mode | 0600) : mode;
    }

    /** Gives the new file the rights of the one it replaces, as the desktop's file layer and the common
        editors do: its owner and group where this process may give them (root may give both; a user
        may give a group of their own), then its permission bits. 0, or the errno of the mode's change.
    */
    int takeRightsOf (int fd, const struct stat& replaced)
    {
        // Before the mode: a change of owner may clear bits of it.
        if ((replaced.st_uid != ::geteuid() || replaced.st_gid != ::getegid())
            && ::fchown (fd, replaced.st_uid, replaced.st_gid) != 0)
            ::fchown (fd, (uid_t) -1, replaced.st_gid);

        return ::fchmod (fd, replaced.st_mode & 0777) == 0 ? 0 : errno;
    }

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

juce::Result replaceWithBytes (const juce::File& target, const void* data, size_t size, NewFile newFile)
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
        if (const auto error = takeRightsOf (fd, replaced))
            return failure (error);
    }
    else if (::fchmod (fd, newFileMode (newFile)) != 0)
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

juce::Result makeFolder (const juce::File& folder)
{
    const auto parent = folder.getParentDirectory();
    const auto name = folder.getFileName();

    // Held open, so that the folder is made, and its mode set, in the parent that was found.
    const Descriptor parentFolder { ::open (parent.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC) };

    if (! parentFolder.isValid())
        return errno == ENOENT ? juce::Result::fail (parent.getFullPathName() + " does not exist, and is not made")
                               : failure (errno);

    const auto mask = currentUmask();

    if (::mkdirat (parentFolder.get(), name.toRawUTF8(), 0777) == 0)
    {
        // mkdir takes the umask away, the owner's rights too (0222 would leave it 0555): the owner gets
        // them back, as mkdir -p gives them to the folders it makes on the way.
        return ::fchmodat (parentFolder.get(), name.toRawUTF8(), (0777 & ~mask) | 0700, 0) == 0 ? juce::Result::ok()
                                                                                               : failure (errno);
    }

    if (errno != EEXIST)
        return failure (errno);

    // What is there is left as it is: a folder, or a link to one, will do.
    struct stat there {};

    if (::fstatat (parentFolder.get(), name.toRawUTF8(), &there, 0) == 0 && S_ISDIR (there.st_mode))
        return juce::Result::ok();

    return juce::Result::fail (folder.getFullPathName() + " is not a folder; it was left alone");
}

} // namespace ovra::files
