#include "app/PrivateFolder.h"

#include "app/CommandLine.h"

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
    OpenFolder runtimeFolder()
    {
        const auto* runtime = std::getenv ("XDG_RUNTIME_DIR");

        // A name that is not text cannot be held in a juce::File, which reads it as UTF-8.
        if (runtime == nullptr || runtime[0] != '/' || ! cli::isText (runtime))
            return {};

        Descriptor folder { ::open (runtime, folderFlags) };

        if (! isFitFolder (folder))
            return {};

        return { std::move (folder), juce::File (juce::CharPointer_UTF8 (runtime)) };
    }

    juce::String fallbackName()
    {
        return juce::String (folderName) + "-" + juce::String ((unsigned int) ::geteuid());
    }
}

//==============================================================================
juce::File systemTemporaryFolder()
{
    return juce::File ("/tmp");
}

bool isPrivateFolder (mode_t mode, uid_t owner, uid_t user)
{
    return S_ISDIR (mode) && owner == user && (mode & (S_IRWXG | S_IRWXO)) == 0;
}

//==============================================================================
PrivateFolder::PrivateFolder (bool createIfMissing, const juce::File& temporaryRoot)
{
    // The parent is held open from here on, so that the folder is made and opened in the one that was
    // judged, whatever happens at its path meanwhile.
    auto parent = runtimeFolder();
    juce::String name = folderName;

    if (! parent.descriptor.isValid())
    {
        name = fallbackName();
        parent = { Descriptor { ::open (temporaryRoot.getFullPathName().toRawUTF8(), folderFlags) }, temporaryRoot };
    }

    place = parent.path.getChildFile (name);

    if (! parent.descriptor.isValid())
        return;

    if (createIfMissing)
        ::mkdirat (parent.descriptor.get(), name.toRawUTF8(), 0700);    // fails harmlessly when something is there

    // O_NOFOLLOW: a link in the folder's place is refused, not followed.
    Descriptor opened { ::openat (parent.descriptor.get(), name.toRawUTF8(), folderFlags | O_NOFOLLOW) };

    if (isFitFolder (opened))
        folder = std::move (opened);
}

juce::File PrivateFolder::locate (const juce::File& temporaryRoot)
{
    if (const auto runtime = runtimeFolder(); runtime.descriptor.isValid())
        return runtime.path.getChildFile (folderName);

    return temporaryRoot.getChildFile (fallbackName());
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

juce::String PrivateFolder::pathTo (const char* name) const
{
    return "/proc/self/fd/" + juce::String (folder.get()) + "/" + name;
}

} // namespace ovra::handover
