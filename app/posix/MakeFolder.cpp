#include "app/posix/MakeFolder.h"

#include "app/posix/Descriptor.h"
#include "app/posix/FileRights.h"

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

    /** Whether what fstat() describes can be the folder that mkdir just made with mode 0777 under this
        umask, in a parent with this mode: a folder of this process's user with exactly that mode, the
        parent's set-group-ID bit included (which the folder takes from it). Anything that the
        parent's owner could have put in its place is theirs, or else a folder of this user's whose
        mode then changes in nothing but this user's own rights.
    */
    bool isFolderJustMade (const struct stat& info, mode_t mask, mode_t parentMode)
    {
        const auto made = (mode_t) ((0777 & ~mask) | (parentMode & S_ISGID));
        return S_ISDIR (info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == made;
    }

    /** Gives the folder that was just made in `parent` its mode, on that folder alone. */
    juce::Result settle (int parent, const juce::String& name, const juce::File& folder, mode_t mask)
    {
        // Looked at anew, not followed if it is a link: it may no longer be the folder made.
        const Descriptor made { ::openat (parent, name.toRawUTF8(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) };
        struct stat info {}, parentInfo {};

        if (! made.isValid() || ::fstat (made.get(), &info) != 0 || ::fstat (parent, &parentInfo) != 0
            || ! isFolderJustMade (info, mask, parentInfo.st_mode))
            return juce::Result::fail (folder.getFullPathName() + " was replaced by something else as it was made; "
                                                                  "what stands there was left alone");

        // The owner's rights back, and the set-group-ID bit kept, so that what the folder holds keeps
        // taking the shared group of a home that has it.
        const auto wanted = (mode_t) ((info.st_mode & 07777) | 0700);

        if ((info.st_mode & 07777) == wanted)
            return juce::Result::ok();

        // fchmod() takes no O_PATH descriptor; its entry in /proc leads to the folder itself, whatever
        // now stands at its name.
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

    const auto mask = currentUmask();

    if (::mkdirat (parentFolder.get(), name.toRawUTF8(), 0777) == 0)
        return settle (parentFolder.get(), name, folder, mask);

    if (errno != EEXIST)
        return failure (errno);

    // What is there is left as it is: a folder, or a link to one, will do.
    struct stat there {};

    if (::fstatat (parentFolder.get(), name.toRawUTF8(), &there, 0) == 0 && S_ISDIR (there.st_mode))
        return juce::Result::ok();

    return juce::Result::fail (folder.getFullPathName() + " is not a folder; it was left alone");
}

} // namespace ovra::files
