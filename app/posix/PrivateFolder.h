#pragma once

#include "app/posix/Descriptor.h"

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

namespace ovra::handover
{

/** The folder that the last fallback is made in: /tmp itself, deliberately not the framework's
    temporary folder, which follows TMPDIR. Every launch of the user must find the same place, whatever
    its environment says.
*/
juce::File systemTemporaryFolder();

/** The folder that holds each user's runtime folder, named by the uid, as the system makes it at login. */
juce::File systemUserRuntimeFolders();

/** The two system folders that the private folder is looked for in when XDG_RUNTIME_DIR gives no fit
    one, in this order. The application uses the system's (the default); tests pass folders of their
    own, so that nothing they do reaches the real ones.
*/
struct Roots
{
    Roots() = default;
    Roots (juce::File userRuntimeFoldersToUse, juce::File temporaryFolderToUse)
        : userRuntimeFolders (std::move (userRuntimeFoldersToUse)), temporaryFolder (std::move (temporaryFolderToUse)) {}

    juce::File userRuntimeFolders = systemUserRuntimeFolders();
    juce::File temporaryFolder = systemTemporaryFolder();
};

/** The user's private folder, which holds the single-instance lock and the hand-over socket, opened
    once and used only through its descriptor.

    Where, the first that applies:
    - `ovra-vandrel` in $XDG_RUNTIME_DIR when that is an absolute path (in UTF-8) to a folder that
      belongs to the effective user and is closed to group and others. It is judged by what its path
      leads to, links on the way included, and it is that very folder, held by a descriptor, that the
      private folder is then looked for in;
    - `ovra-vandrel` in /run/user/<euid> when that is a folder (not a link) of the effective user's,
      closed to group and others, judged the same way. It is never made: it is the system's. So a launch
      whose environment lacks the variable (a launcher, cron, `env -i`) meets the same lock as the
      session's other launches;
    - else `ovra-vandrel-<euid>` in /tmp.
    A privileged process started with another user's environment (plain `su`, `sudo -E`) therefore never
    works in that user's runtime folder, which that user could rearrange under it.

    How: the folder is made when asked and missing, 0700 whatever the umask, then opened without
    following a link in its place, and kept only when what was opened is a folder of the effective
    user's with no permissions for group or others (isPrivateFolder). A folder that is there already is
    never changed, whoever made it. From then on every file operation in it goes through the
    descriptor: a link or another folder put at its path later cannot lead them elsewhere.
*/
class PrivateFolder
{
public:
    /** Opens the user's folder, making it first when `createIfMissing` and it is missing. */
    explicit PrivateFolder (bool createIfMissing, const Roots& roots = {});

    /** Where the folder is looked for in the current environment, whether or not it is there or fit;
        makes nothing.
    */
    static juce::File locate (const Roots& roots = {});

    /** False when no fit folder could be opened: then every operation below fails. */
    bool isOpen() const                 { return folder.isValid(); }

    /** The path the folder was opened at: to name it in messages, never to reach it. */
    const juce::File& location() const  { return place; }

    /** openat() in the folder, close-on-exec and never following a link at `name`: a descriptor, or
        -1 with errno set.
    */
    int openFile (const char* name, int flags, mode_t mode = 0) const;

    /** lstat() of the entry in the folder; false when there is none or the call fails. */
    bool statusOf (const char* name, struct stat& info) const;

    /** Removes the entry (not a folder) from the folder; false when the call fails. */
    bool remove (const char* name) const;

    /** Sets the permissions of an entry that this process made in the folder, whatever the umask
        made of them; false when the call fails.
    */
    bool setMode (const char* name, mode_t mode) const;

    /** A path to `name` in this very folder through its descriptor (/proc/self/fd/N/name), for the
        calls that take only a path, such as bind() and connect(). Only this process can follow it, and
        it is short enough for any socket address.
    */
    juce::String pathTo (const char* name) const;

private:
    Descriptor folder;
    juce::File place;

    JUCE_DECLARE_NON_COPYABLE (PrivateFolder)
};

/** True when fstat's facts describe a folder fit to be the private folder, or the runtime folder that
    holds it: a real folder, not a link, owned by `user`, with no permission bits for group or others.
*/
bool isPrivateFolder (mode_t mode, uid_t owner, uid_t user);

/** Takes XDG_RUNTIME_DIR out of the environment when it names no folder fit to hold the private folder
    (by the checks above), and leaves a fit one as it is.

    The framework starts programs of its own (gsettings, for the theme and the scale), which inherit
    the environment and write in the runtime folder it names: root started with another user's
    environment (plain `su`) would leave a root-owned `dconf/user` there, which breaks that user's own
    desktop settings. Call it once, in main, before the framework starts: changing the environment is
    safe only while no other thread reads it.
*/
void settleRuntimeVariable();

} // namespace ovra::handover
