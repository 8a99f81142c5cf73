#include "app/posix/MakeFolder.h"

#include "app/posix/Descriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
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

    /** Whether what fstat() describes can be the folder that mkdir just made in a parent with this
        mode: a folder of this process's user, with no special bit but the set-group-ID bit that it
        takes from its parent. Its permission bits are the umask's, or a default ACL's of the parent.
        What the parent's owner could put in its place is theirs, or else a folder of this user's (of
        root's, when root runs the program in their home) whose mode then changes in nothing but this
        user's own rights.
    */
    bool isFolderJustMade (const struct stat& info, mode_t parentMode)
    {
        return S_ISDIR (info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07000) == (parentMode & S_ISGID);
    }

    /** Gives the folder that was just made in `parent` its owner's rights, on that folder alone. */
    juce::Result settle (int parent, const juce::String& name, const juce::File& folder)
    {
        // Looked at anew, not followed if it is a link: it may no longer be the folder made. Opened to
        // be read where its owner may read it, so that its mode changes through the descriptor; else
        // (under a umask such as 0777) as a path alone, whose mode changes through its entry in /proc.
        Descriptor made { ::openat (parent, name.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) };
        const auto readable = made.isValid();

        if (! readable && errno == EACCES)
            made = Descriptor { ::openat (parent, name.toRawUTF8(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) };

        struct stat info {}, parentInfo {};

        if (! made.isValid() || ::fstat (made.get(), &info) != 0 || ::fstat (parent, &parentInfo) != 0
            || ! isFolderJustMade (info, parentInfo.st_mode))
            return juce::Result::fail (folder.getFullPathName() + " was replaced by something else as it was made; "
                                                                  "what stands there was left alone");

        // The owner's rights back, which mkdir takes away with the umask (0222 would leave it 0555); the
        // set-group-ID bit kept, so that what the folder holds keeps taking a shared home's group.
        const auto wanted = (mode_t) ((info.st_mode & 07777) | 0700);

        if ((info.st_mode & 07777) == wanted)
            return juce::Result::ok();

        if (readable)
            return ::fchmod (made.get(), wanted) == 0 ? juce::Result::ok() : failure (errno);

        const auto self = "/proc/self/fd/" + std::to_string (made.get());
        return ::chmod (self.c_str(), wanted) == 0 ? juce::Result::ok() : failure (errno);
    }
}

juce::Result makeFolder (const juce::File& folder)
{
    const auto parent = folder.getParentDirectory();
    const auto name = folder.getFileName();

    // Held open, so that the folder is made, and looked at, in the parent that was found.
    const Descriptor parentFolder { ::open (parent.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC) };

    if (! parentFolder.isValid())
        return errno == ENOENT ? juce::Result::fail (parent.getFullPathName() + " does not exist, and is not made")
                               : failure (errno);

    if (::mkdirat (parentFolder.get(), name.toRawUTF8(), 0777) == 0)
        return settle (parentFolder.get(), name, folder);

    if (errno != EEXIST)
        return failure (errno);

    // What is there is left as it is: a folder, or a link to one, will do.
    struct stat there {};

    if (::fstatat (parentFolder.get(), name.toRawUTF8(), &there, 0) == 0 && S_ISDIR (there.st_mode))
        return juce::Result::ok();

    return juce::Result::fail (folder.getFullPathName() + " is not a folder; it was left alone");
}

} // namespace ovra::files
