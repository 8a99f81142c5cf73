#pragma once

#include <sys/stat.h>
#include <sys/types.h>

/** The rights that the files and folders this program writes are given.

    Part of the POSIX layer: plain modes and descriptors, nothing of the framework.
*/
namespace ovra::files
{

/** Who the written file is for, which decides its mode. */
enum class Rights
{
    plain,      // a new file 0644 less the umask, as the framework makes one; a replaced one keeps its bits:
                // the images
    readBack    // the program's own files, which it must read again: as plain, but a new file always
                // readable and writable by its owner, and a replaced one always readable by them
};

/** The process's umask, read without changing it: the umask belongs to the whole process, and setting
    it even for a moment would give whatever another thread makes meanwhile no umask at all. The kernel
    reports it in /proc/self/status; where /proc cannot be read, the one noted by noteUmaskAtStart(),
    and when nothing was noted either, 077, which gives nobody else any right.
*/
mode_t currentUmask();

/** Notes the umask for currentUmask() to fall back on. It can only be read by setting it, so call it
    first thing in main, while the process has no other thread.
*/
void noteUmaskAtStart();

/** The mode of a file that replaces none. */
mode_t newFileMode (Rights rights);

/** Gives the file open at `fd` the rights of the one it replaces, as the desktop's file layer and the
    common editors do: its owner and group where this process may give them (root may give both; a user
    may give a group of their own), then its permission bits (the 0777 ones: set-id and sticky bits mean
    nothing on a file that is never run), with the owner's right to read added for Rights::readBack.
    0, or the errno of the change of mode.
*/
int takeRightsOf (int fd, const struct stat& replaced, Rights rights);

} // namespace ovra::files
