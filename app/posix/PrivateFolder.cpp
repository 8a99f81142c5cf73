#include "app/posix/PrivateFolder.h"

#include "app/posix/Utf8.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace ovra::handover
{

namespace
{
    constexpr char folderName[] = "ovra-vandrel";

    /** A handle on a folder that can only be searched and named in the *at() calls. O_PATH asks for no
        permission to read the folder's list, which the user's own folder need not grant.
    */
    constexpr int folderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

    bool isFitFolder (const Descriptor& folder)
    {
        struct stat info {};
        return folder.isValid() && ::fstat (folder.get(), &info) == 0 && isPrivateFolder (info.st_mode, info.st_uid, ::geteuid());
    }

    struct OpenFolder
    {
        Descriptor descriptor;
        juce::File path;
    };

    /** The folder that XDG_RUNTIME_DIR names, open, when it is fit to hold ours; else nothing. */
    OpenFolder runtimeFolderFromEnvironment()
    {
        const auto* runtime = std::getenv ("XDG_RUNTIME_DIR");

        // A name that is not text cannot be held in a juce::File, which reads it as UTF-8.
        if (runtime == nullptr || runtime[0] != '/' || ! utf8::isText (runtime))
            return {};

        Descriptor folder { ::open (runtime, folderFlags) };

        if (! isFitFolder (folder))
            return {};

        return { std::move (folder), juce::File (juce::CharPointer_UTF8 (runtime)) };
    }

    /** The system's runtime folder of the effective user, open, when it is there and fit; else nothing.
        A link in its place is refused: the system makes a folder there, never a link.
    */
    OpenFolder userRuntimeFolder (const juce::File& userRuntimeFolders)
    {
        const Descriptor all { ::open (userRuntimeFolders.getFullPathName().toRawUTF8(), folderFlags) };
        const auto name = juce::String ((unsigned int) ::geteuid());

        if (! all.isValid())
            return {};

        Descriptor folder { ::openat (all.get(), name.toRawUTF8(), folderFlags | O_NOFOLLOW) };

        if (! isFitFolder (folder))
            return {};

        return { std::move (folder), userRuntimeFolders.getChildFile (name) };
    }

    juce::String fallbackName()
    {
        return juce::String (folderName) + "-" + juce::String ((unsigned int) ::geteuid());
    }

    /** The folder that the private folder goes in, open, and the private folder's name in it. */
    struct Place
    {
        OpenFolder parent;
        juce::String name;
    };

    Place placeFor (const Roots& roots)
    {
        if (auto runtime = runtimeFolderFromEnvironment(); runtime.descriptor.isValid())
            return { std::move (runtime), folderName };

        if (auto runtime = userRuntimeFolder (roots.userRuntimeFolders); runtime.descriptor.isValid())
            return { std::move (runtime), folderName };

        return { { Descriptor { ::open (roots.temporaryFolder.getFullPathName().toRawUTF8(), folderFlags) }, roots.temporaryFolder },
                 fallbackName() };
    }
}

//==============================================================================
juce::File systemTemporaryFolder()
{
    return juce::File ("/tmp");
}

juce::File systemUserRuntimeFolders()
{
    return juce::File ("/run/user");
}

bool isPrivateFolder (mode_t mode, uid_t owner, uid_t user)
{
    return S_ISDIR (mode) && owner == user && (mode & (S_IRWXG | S_IRWXO)) == 0;
}

void settleRuntimeVariable()
{
    if (std::getenv ("XDG_RUNTIME_DIR") != nullptr && ! runtimeFolderFromEnvironment().descriptor.isValid())
        ::unsetenv ("XDG_RUNTIME_DIR");
}

//==============================================================================
PrivateFolder::PrivateFolder (bool createIfMissing, const Roots& roots)
{
    // The parent is held open from here on, so that the folder is made and opened in the one that was
    // judged, whatever happens at its path meanwhile.
    const auto [parent, name] = placeFor (roots);
    place = parent.path.getChildFile (name);

    if (! parent.descriptor.isValid())
        return;

    // mkdirat() fails harmlessly when something is there, which is then left as it is. A folder made
    // here gets the owner's permissions back from the umask (0222 would leave it 0500, fit to look at
    // but unable to hold the lock): the parent is closed to others, or sticky as /tmp is, so nobody
    // else can have put anything at the name in between.
    if (createIfMissing && ::mkdirat (parent.descriptor.get(), name.toRawUTF8(), 0700) == 0)
        ::fchmodat (parent.descriptor.get(), name.toRawUTF8(), 0700, 0);

    // O_NOFOLLOW: a link in the folder's place is refused, not followed.
    Descriptor opened { ::openat (parent.descriptor.get(), name.toRawUTF8(), folderFlags | O_NOFOLLOW) };

    if (isFitFolder (opened))
        folder = std::move (opened);
}

juce::File PrivateFolder::locate (const Roots& roots)
{
    const auto [parent, name] = placeFor (roots);
    return parent.path.getChildFile (name);
}

int PrivateFolder::openFile (const char* name, int flags, mode_t mode) const
{
    if (! isOpen())
    {
        errno = EBADF;
        return -1;
    }

    return ::openat (folder.get(), name, flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool PrivateFolder::statusOf (const char* name, struct stat& info) const
{
    return isOpen() && ::fstatat (folder.get(), name, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool PrivateFolder::remove (const char* name) const
{
    return isOpen() && ::unlinkat (folder.get(), name, 0) == 0;
}

bool PrivateFolder::setMode (const char* name, mode_t mode) const
{
    // Nobody else can put anything in the folder, so the entry is still the one this process made.
    return isOpen() && ::fchmodat (folder.get(), name, mode, 0) == 0;
}

juce::String PrivateFolder::pathTo (const char* name) const
{
    return "/proc/self/fd/" + juce::String (folder.get()) + "/" + name;
}

} // namespace ovra::handover
