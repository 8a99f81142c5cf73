#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Writing a file so that a reader never meets it half written, and only over what is a file; and
    making the folder that such a file goes in.

    Part of the POSIX layer: it speaks in paths and bytes and depends on juce_core alone.
*/
namespace ovra::files
{

/** Why these bytes may not be written over `target`, in words fit to show after its path; empty when
    they may. Nothing there, a regular file or a link that leads to one (the link is what gets
    replaced) may be written over; a folder, a device, a FIFO, a socket, or a link that leads to one of
    them, may not: renaming over such a path would put a file where the system, or another program,
    keeps something else (as root, "/dev/null" would become a regular file). Nor may a link that leads,
    through the links the system keeps in /proc, to what a process has open, whatever that is:
    "/dev/stdout", "/dev/stderr", "/dev/fd/N", or a link of the user's to one of them. With standard
    output sent to a file, "/dev/stdout" leads to a regular file, but the link is the system's.
*/
juce::String whyNotReplaceable (const juce::File& target);

/** The mode of a file that replaceWithBytes() makes where it replaces none. */
enum class NewFile
{
    underTheUmask,          // 0644 less the umask, as the framework makes a file: the images
    ownerReadsAndWrites     // the same, but read and write for the owner whatever the umask: the
                            // program's own files, which it must read and write again
};

/** Writes the bytes to `target`, replacing what was there only once the new data is complete.

    Refused without touching anything when whyNotReplaceable() objects. Otherwise the bytes go to a
    hidden temporary file beside the target with a short name of its own (so any name that fits the
    file system can be written), are flushed to the disk and checked to be there in full; only then is
    the file renamed over the target, in one step on the same file system. So a reader sees either the
    old file or the complete new one, and a write that fails leaves an existing file as it was. No
    temporary file is left behind either way, nor when SIGINT, SIGTERM or SIGHUP end the process
    meanwhile (GuardedTemporaryFile).

    A file that replaces another (the regular file there, or the one a link there leads to) takes its
    permission bits and, where this process may give them (as root), its owner and group: a user's
    0600 image stays private. A file that replaces none has the mode that `newFile` says.

    `target` must be the path as the system finds it (its folder's real path, then its name): it is
    used as it stands. The result's error message says why the file could not be written, in words fit
    to show after its path.
*/
juce::Result replaceWithBytes (const juce::File& target, const void* data, size_t size,
                               NewFile newFile = NewFile::underTheUmask);

/** Makes `folder`, one folder, in a parent folder that must exist: nothing is made on the way to it.
    The folder made is 0777 less the umask, but always open to its owner (read, write and search), as
    mkdir -p makes the folders on its way, so that a umask such as 0222 cannot leave the program a
    folder that it cannot write. A folder already there (or a link to one) is left as it is.
    Fails, saying why in words fit to show after a path, when the parent does not exist or the folder
    cannot be made, and when something other than a folder is there.
*/
juce::Result makeFolder (const juce::File& folder);

} // namespace ovra::files
